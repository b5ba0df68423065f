/*
 * Keeps a text label in step with the loaded translation table. Creation subscribes to table
 * changes and looks for the label; a change, an enable, the first run or SetKey then calls
 * OnLocalize, which looks up the key and passes the result to SetValue. Finding, reading and
 * writing the label each prefer the hook from SetLabelAccess, then ILabelText, then engine::Text.
 */
#include "localization/TextLocalization.h"

#include "engine/canvas/Text.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "localization/ILabelText.h"
#include "localization/ZelkorLocalization.h"

namespace localization {

namespace {

struct LabelAccessState {
    TextLocalization::LabelAccess access;
};

TextLocalization::LabelAccess& Access(engine::Runtime& rt) {
    return rt.ClassState<LabelAccessState>().access;
}

}  // namespace

// Sets the hooks of the current runtime, while components read those of their own runtime, so the
// right one must be current here.
void TextLocalization::SetLabelAccess(LabelAccess access) {
    Access(engine::Runtime::Current()) = std::move(access);
}

void TextLocalization::Describe(engine::TypeBuilder<TextLocalization>& t) {
    t.Field("Key", &TextLocalization::Key);
    t.Method("OnLocalize", &TextLocalization::OnLocalize);
    t.Method("SetKey", &TextLocalization::SetKey);
}

engine::Component* TextLocalization::FindLabel() {
    auto& access = Access(GetRuntime());
    // The hook's answer is final: a null from it does not fall through to the lookups below.
    if (access.find) return access.find(Owner());
    if (auto* text = Owner().GetComponent<ILabelText>())
        return dynamic_cast<engine::Component*>(text);
    return Owner().GetComponent<engine::Text>();
}

std::string TextLocalization::LabelText() {
    engine::Component* c = label.Get();
    if (!c) return {};
    auto& access = Access(GetRuntime());
    if (access.get) return access.get(*c);
    if (auto* text = dynamic_cast<ILabelText*>(c)) return text->GetLabelText();
    if (auto* text = dynamic_cast<engine::Text*>(c)) return text->text;
    return {};
}

void TextLocalization::OnCreated() {
    subscription_ = ZelkorLocalization::SubscribeLocalizationChanged([this] { OnLocalize(); });
    label = FindLabel();
}

void TextLocalization::OnEnabled() { OnLocalize(); }

void TextLocalization::OnFirstRun() { OnLocalize(); }

void TextLocalization::OnDestroyed() {
    // The subscribed callback holds this component's pointer, so it must be gone before the
    // component is. Zero means not subscribed.
    if (subscription_) ZelkorLocalization::UnsubscribeLocalizationChanged(subscription_);
    subscription_ = 0;
}

void TextLocalization::OnLocalize() {
    if (!Key.empty()) {
        SetValue(ZelkorLocalization::Get(Key));
        return;
    }
    if (!label) label = FindLabel();
    // Without a key, the label's own text becomes the key and nothing is written yet: a label
    // reading "Start" is looked up as "Start" on the next call.
    Key = LabelText();
}

void TextLocalization::SetKey(std::string newkey) {
    Key = std::move(newkey);
    OnLocalize();
}

void TextLocalization::SetValue(std::string_view text) {
    // An empty text leaves the label as it was.
    if (text.empty()) return;
    if (!label) label = FindLabel();
    engine::Component* c = label.Get();
    if (!c) return;
    auto& access = Access(GetRuntime());
    if (access.set) {
        access.set(*c, text);
    } else if (auto* t = dynamic_cast<ILabelText*>(c)) {
        t->SetLabelText(text);
    } else if (auto* t = dynamic_cast<engine::Text*>(c)) {
        t->text = std::string(text);
    }
}

}  // namespace localization

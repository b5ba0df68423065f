/*
 * Holds the string of an editable text field and mirrors it to the text component, masked for a
 * password, and to the placeholder's fade. Apart from SetTextWithoutNotify, an edit that really
 * changes the string goes through Changed, which redraws and then runs onValueChanged. The focused
 * flag decides whether keyboard input is read, and clearing it is what runs onEndEdit. The string
 * is treated as UTF-8, so limits and deletions count characters, not bytes.
 */
#include "engine/canvas/InputField.h"

#include "engine/canvas/BaseEventData.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/Text.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t CountChars(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if (!IsContinuation(c)) ++n;
    return n;
}

// Byte length of the first `chars` characters.
size_t PrefixBytes(std::string_view s, size_t chars) {
    size_t seen = 0;
    // Stops at the lead byte of the character after the prefix, so a cut there never splits one:
    // for "aéb" and 2 characters it returns 3, as é takes two bytes. A shorter string gives its
    // full size.
    for (size_t i = 0; i < s.size(); ++i)
        if (!IsContinuation(static_cast<unsigned char>(s[i])) && seen++ == chars) return i;
    return s.size();
}

}  // namespace

void InputField::Describe(TypeBuilder<InputField>& t) {
    t.Inherit<Selectable>();
    t.Property("text", &InputField::GetText, &InputField::SetTextWithoutNotify);
    t.Field("contentType", &InputField::contentType);
    t.Field("characterLimit", &InputField::characterLimit);
    t.Field("textComponent", &InputField::textComponent);
    t.Field("placeholder", &InputField::placeholder);
    t.Field("asteriskChar", &InputField::asteriskChar);
    t.Field("onValueChanged", &InputField::onValueChanged);
    t.Field("onEndEdit", &InputField::onEndEdit);
    t.Method("SetText", &InputField::SetText);
    t.Method("TypeText", &InputField::TypeText);
    t.Method("Submit", &InputField::Submit);
    t.Method("ActivateInputField", &InputField::ActivateInputField);
    t.Method("DeactivateInputField", &InputField::DeactivateInputField);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
    text_ = std::string(text);
    if (characterLimit > 0 && CountChars(text_) > static_cast<size_t>(characterLimit))
        text_.resize(PrefixBytes(text_, static_cast<size_t>(characterLimit)));
    Refresh();
}

void InputField::SetText(const std::string& text) {
    // Compared after the cut to the limit: with a limit of 3 and "abc" held, setting "abcd"
    // changes nothing and sends no event.
    std::string before = text_;
    SetTextWithoutNotify(text);
    if (text_ != before) Changed();
}

void InputField::Changed() {
    Refresh();
    onValueChanged.Invoke(*this, CallArg(text_), !Secret());
}

std::string InputField::DisplayText() const {
    if (!Secret()) return text_;
    std::string mask;
    for (size_t i = CountChars(text_); i > 0; --i) mask += asteriskChar;
    return mask;
}

void InputField::Refresh() {
    if (Text* t = textComponent.Get()) t->text = DisplayText();
    if (Graphic* p = placeholder.Get()) p->SetFade(text_.empty() ? 1.0f : 0.0f);
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    focused_ = true;
}

void InputField::DeactivateInputField() {
    // Keeps onEndEdit to one run per edit: a deselect that follows Submit finds the flag already
    // cleared and returns here.
    if (!focused_) return;
    focused_ = false;
    onEndEdit.Invoke(*this, CallArg(text_), !Secret());
}

void InputField::Submit() {
    // Forces focus so that onEndEdit runs even when the field was not being edited.
    focused_ = true;
    DeactivateInputField();
}

void InputField::Backspace() {
    if (text_.empty()) return;
    size_t n = CountChars(text_);
    text_.resize(PrefixBytes(text_, n - 1));
    Changed();
}

void InputField::TypeText(const std::string& utf8) {
    if (!IsInteractable()) return;
    if (!focused_) ActivateInputField();
    // The whole batch is compared once at the end, so several characters give one event, and a
    // character typed and erased within the batch gives none.
    std::string before = text_;
    bool submit = false;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '\n' || c == '\r') {
            submit = true;
            break;
        }
        if (c == '\b') {
            if (!text_.empty()) text_.resize(PrefixBytes(text_, CountChars(text_) - 1));
            continue;
        }
        // Drops control characters, tab included; line breaks and backspace have to be handled
        // above this.
        if (c < 0x20 || c == 0x7F) continue;
        // Whole characters only: a lead byte starts one that fits under the limit or not.
        if (!IsContinuation(c) && characterLimit > 0 &&
            CountChars(text_) >= static_cast<size_t>(characterLimit)) {
            // Skips the rest of the refused character. Its continuation bytes bypass the limit
            // test and would otherwise be appended without their lead byte.
            while (i + 1 < utf8.size() && IsContinuation(static_cast<unsigned char>(utf8[i + 1])))
                ++i;
            continue;
        }
        text_ += static_cast<char>(c);
    }
    // Listeners get the new value before the end of the edit is reported.
    if (text_ != before) Changed();
    if (submit) Submit();
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnUpdateSelected(BaseEventData& eventData) {
    if (!focused_) return;
    if (Input* input = GetRuntime().Find<Input>()) {
        const std::string& typed = input->inputString();
        if (!typed.empty()) TypeText(typed);
    }
    eventData.Use();
}

void InputField::OnDeselect(BaseEventData& eventData) {
    Selectable::OnDeselect(eventData);
    DeactivateInputField();
}

void InputField::OnCreated() {
    onValueChanged.Check(*this);
    onEndEdit.Check(*this);
}

void InputField::OnEnabled() {
    Selectable::OnEnabled();
    Refresh();
}

}  // namespace engine

#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"

namespace localization {

// Shows the table's text for Key on the text element of its object and follows table changes.
class TextLocalization : public engine::Component {
  public:
    // How a text element on an object is found, read and written; by default the first
    // component that implements ILabelText, else the object's engine::Text.
    struct LabelAccess {
        std::function<engine::Component*(engine::SceneObject&)> find;
        std::function<std::string(engine::Component&)> get;
        std::function<void(engine::Component&, std::string_view)> set;
    };
    static void SetLabelAccess(LabelAccess access);

    static void Describe(engine::TypeBuilder<TextLocalization>& t);

    std::string Key;
    engine::Ref<engine::Component> label;

    void OnLocalize();
    void SetKey(std::string newkey);
    // The write-only "value": ignores empty text.
    void SetValue(std::string_view text);

    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstRun() override;
    void OnDestroyed() override;

  private:
    engine::Component* FindLabel();
    std::string LabelText();

    int subscription_ = 0;
};

}  // namespace localization

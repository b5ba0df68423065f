#pragma once

#include <string>
#include <string_view>

#include "engine/canvas/EventHandlers.h"
#include "engine/canvas/Selectable.h"
#include "engine/canvas/UiEvent.h"

namespace engine {

class Graphic;
class Text;

// A line of text the user edits while the field is selected: typed text from the keyboard in
// a window, or TypeText/Submit from code and scripts. A password field shows one mask
// character per character on screen; `text` keeps what was typed.
class InputField : public Selectable, public IPointerClickHandler, public IUpdateSelectedHandler {
  public:
    enum class ContentType { kStandard = 0, kPassword = 1 };
    static void Describe(TypeBuilder<InputField>& t);

    ContentType contentType = ContentType::kStandard;
    int characterLimit = 0;  // characters (not bytes); 0 = no limit
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    std::string asteriskChar = "*";
    UiEvent onValueChanged;  // each change, with the new text
    UiEvent onEndEdit;       // editing ended (submit or leaving the field), with the text

    const std::string& GetText() const { return text_; }
    // Sets the text (cut to the limit); value-changed runs when it changed.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(std::string_view text);
    bool IsFocused() const { return focused_; }

    void ActivateInputField();
    void DeactivateInputField();
    // Appends as if typed (focusing the field first); line breaks submit.
    void TypeText(const std::string& utf8);
    // Removes the last character.
    void Backspace();
    // Ends the edit: end-edit bindings run and the field loses focus.
    void Submit();
    // What the text component shows.
    std::string DisplayText() const;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnUpdateSelected(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnCreated() override;
    void OnEnabled() override;

  private:
    void Refresh();
    void Changed();
    bool Secret() const { return contentType == ContentType::kPassword; }
    std::string text_;
    bool focused_ = false;
};

}  // namespace engine

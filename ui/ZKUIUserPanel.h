#pragma once

#include <optional>
#include <string>

#include "engine/canvas/InputField.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"

namespace ui {

// The account tab: the sign-in dialog, the registration link and the support mail link.
// One per run; it survives scene loads with the overlay.
class ZKUIUserPanel : public engine::Component {
  public:
    enum class ButtonName { Login = 2, Back = 4, Register = 5 };
    static std::string ToString(ButtonName name);

    static void Describe(engine::TypeBuilder<ZKUIUserPanel>& t);
    static ZKUIUserPanel* Instance();

    engine::Ref<engine::SceneObject> LoginPanel;
    engine::Ref<engine::SceneObject> LoginPanelStart;
    engine::Ref<engine::SceneObject> LoginPanelWait;
    engine::Ref<engine::SceneObject> LoginPanelError;
    engine::Ref<engine::InputField> EmailInputField;
    engine::Ref<engine::InputField> PasswordInputField;
    engine::Ref<engine::SceneObject> LoginInputError;
    engine::Ref<engine::SceneObject> LoginPanelErrorMessageText;
    engine::Ref<engine::SceneObject> BackButton;
    // Shown when a link could not be opened; hidden again by the next click.
    engine::Ref<engine::SceneObject> LinkErrorText;
    bool loginProcessing = false;
    // Installation settings (UiSettings) replace these when they are set.
    std::string ZelkorNetworkRegisterURL;
    std::string SupportAddress;

    void StartPanel();
    void SetState();
    void OnBackButtonClick();
    void OnLoginButtonClick();
    void OnTextInput();
    void OnLoginBackgroundClick();
    void OnSendCredentialsButtonClick();
    void OnSigninDeviceSuccess();
    void OnSigninDeviceFail(const std::string& message, const std::optional<std::string>& ex);
    static std::string GetSigninErrorLocalizationKey(const std::string& error);
    void OnRegisterLinkClick();
    void OnSupportButtonLinkClick();
    void OnFinishTextInput(std::string eventMessage);

    void OnCreated() override;
    void OnDestroyed() override;

  private:
    void ButtonEvent(ButtonName name);
    void RecordRegistration(const std::string& a, const std::string& b, const std::string& c);
    void ShowPage(engine::SceneObject* page);
    void ShowErrorKey(const std::string& key);
    bool OpenUrl(const std::string& url, const char* what);
};

}  // namespace ui

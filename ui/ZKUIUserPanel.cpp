/*
 * Runs the sign-in dialog, the registration and support links, and the tracking events for them.
 * Sending credentials checks the input, shows the wait page and starts service::SigninDevice,
 * whose callbacks close the dialog or show the error page with a localized message. ShowPage
 * switches between the three pages, and loginProcessing keeps background clicks from closing the
 * dialog while a request runs. The back button steps through the same pages and closes the overlay
 * once the dialog is hidden. The single instance is held in runtime class state, claimed in
 * OnCreated and cleared in OnDestroyed.
 */
#include "ui/ZKUIUserPanel.h"

#include <array>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/SingleInstance.h"
#include "events/ZelkorAPIEvents.h"
#include "localization/TextLocalization.h"
#include "platform/UrlHandler.h"
#include "service/SigninDevice.h"
#include "service/ZelkorAPI.h"
#include "ui/SupportMail.h"
#include "ui/UiSettings.h"
#include "ui/Utils.h"
#include "ui/ZKUIApiGrab.h"
#include "ui/ZKUIBase.h"
#include "wire/EventType.h"

namespace ui {

namespace {

struct ZKUIUserPanelState {
    engine::Ref<ZKUIUserPanel> instance;
};

ZKUIUserPanelState& State() { return engine::Runtime::Current().ClassState<ZKUIUserPanelState>(); }

// An object that is not wired up in the scene counts as hidden here, and Show ignores it, so
// callers need no null checks.
bool Shown(const engine::Ref<engine::SceneObject>& o) { return o && o->ActiveSelf(); }
void Show(const engine::Ref<engine::SceneObject>& o, bool on) {
    if (engine::SceneObject* p = o.Get()) p->SetActive(on);
}

// Characters, not bytes: a multi-byte letter counts once.
size_t CharacterCount(const std::string& utf8) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. For "é" (C3 A9), C3 & C0 is
    // C0 and counts, while A9 & C0 is 80 and does not, which gives 1.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Maps service error codes to localization keys. Codes are compared exactly, case included, and a
// code without a row gets the general key in GetSigninErrorLocalizationKey.
constexpr std::array<std::pair<const char*, const char*>, 10> kErrorKeys{{
    {"InvalidSign", "start_error_http"},
    {"RequestExpired", "start_error_http"},
    {"UserOrPasswordNotFound", "fail_message_user_UserOrPasswordNotFound"},
    {"UserNotConfirmed", "fail_message_user_UserNotConfirmed"},
    {"DatabaseError", "fail_message_sys_DatabaseError"},
    {"DeviceNotFound", "fail_message_sys_DeviceNotFound"},
    {"InvalidFormatPassword", "fail_message_sys_InvalidFormatPassword"},
    {"InvalidDeviceToken", "fail_message_sys_InvalidDeviceToken"},
    {"InvalidJsonData", "fail_message_sys_InvalidJsonData"},
    {"InvalidFormatEmail", "fail_message_sys_InvalidFormatEmail"},
}};

}  // namespace

std::string ZKUIUserPanel::ToString(ButtonName name) {
    switch (name) {
        case ButtonName::Login:
            return "Login";
        case ButtonName::Back:
            return "Back";
        case ButtonName::Register:
            return "Register";
    }
    // Reached only by a value outside the enumerators; 3, for example, becomes "3".
    return std::to_string(static_cast<int>(name));
}

void ZKUIUserPanel::Describe(engine::TypeBuilder<ZKUIUserPanel>& t) {
    t.Field("LoginPanel", &ZKUIUserPanel::LoginPanel);
    t.Field("LoginPanelStart", &ZKUIUserPanel::LoginPanelStart);
    t.Field("LoginPanelWait", &ZKUIUserPanel::LoginPanelWait);
    t.Field("LoginPanelError", &ZKUIUserPanel::LoginPanelError);
    t.Field("EmailInputField", &ZKUIUserPanel::EmailInputField);
    t.Field("PasswordInputField", &ZKUIUserPanel::PasswordInputField);
    t.Field("LoginInputError", &ZKUIUserPanel::LoginInputError);
    t.Field("LoginPanelErrorMessageText", &ZKUIUserPanel::LoginPanelErrorMessageText);
    t.Field("BackButton", &ZKUIUserPanel::BackButton);
    t.Field("LinkErrorText", &ZKUIUserPanel::LinkErrorText);
    t.Field("loginProcessing", &ZKUIUserPanel::loginProcessing);
    t.Field("ZelkorNetworkRegisterURL", &ZKUIUserPanel::ZelkorNetworkRegisterURL);
    t.Field("SupportAddress", &ZKUIUserPanel::SupportAddress);
    t.Method("StartPanel", &ZKUIUserPanel::StartPanel);
    t.Method("SetState", &ZKUIUserPanel::SetState);
    t.Method("OnBackButtonClick", &ZKUIUserPanel::OnBackButtonClick);
    t.Method("OnLoginButtonClick", &ZKUIUserPanel::OnLoginButtonClick);
    t.Method("OnTextInput", &ZKUIUserPanel::OnTextInput);
    t.Method("OnLoginBackgroundClick", &ZKUIUserPanel::OnLoginBackgroundClick);
    t.Method("OnSendCredentialsButtonClick", &ZKUIUserPanel::OnSendCredentialsButtonClick);
    t.Method("OnSigninDeviceSuccess", &ZKUIUserPanel::OnSigninDeviceSuccess);
    t.Method("OnRegisterLinkClick", &ZKUIUserPanel::OnRegisterLinkClick);
    t.Method("OnSupportButtonLinkClick", &ZKUIUserPanel::OnSupportButtonLinkClick);
    t.Method("OnFinishTextInput", &ZKUIUserPanel::OnFinishTextInput);
}

ZKUIUserPanel* ZKUIUserPanel::Instance() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    // Returns null when no runtime exists or no panel holds the slot, so callers must check the
    // result.
    return rt ? rt->ClassState<ZKUIUserPanelState>().instance.Get() : nullptr;
}

void ZKUIUserPanel::OnCreated() {
    ZKUIUserPanelState& s = State();
    // A panel that fails the claim stops here, before it is marked to survive loads or takes any
    // settings.
    if (!engine::SingleInstance::Claim(s.instance, *this)) return;
    Owner().SetSurvivesLoads(true);
    const UiSettings& settings = GetRuntime().ClassState<UiSettings>();
    // An empty installation setting leaves the address from the scene data in place.
    if (!settings.registerUrl.empty()) ZelkorNetworkRegisterURL = settings.registerUrl;
    if (!settings.supportAddress.empty()) SupportAddress = settings.supportAddress;
    // The password never shows on screen, whatever the scene data says.
    if (engine::InputField* p = PasswordInputField.Get())
        p->contentType = engine::InputField::ContentType::kPassword;
}

void ZKUIUserPanel::OnDestroyed() {
    if (engine::Runtime* rt = engine::Runtime::CurrentOrNull()) {
        auto& s = rt->ClassState<ZKUIUserPanelState>();
        // Only the panel that holds the slot may clear it; otherwise destroying a duplicate would
        // unregister the live one.
        if (s.instance.Get() == this) s.instance.Reset();
    }
}

void ZKUIUserPanel::RecordRegistration(const std::string& a, const std::string& b,
                                       const std::string& c) {
    // Without a tracker the event is dropped silently, so tracking can't block the user's action.
    if (events::ZelkorAPIEvents* tracker = events::ZelkorAPIEvents::Instance())
        tracker->SendCustomEvent(wire::EventType::Registration, {a, b, c}, "");
}

void ZKUIUserPanel::ButtonEvent(ButtonName name) {
    RecordRegistration("Button", "Click", ToString(name));
}

void ZKUIUserPanel::StartPanel() {
    Show(LinkErrorText, false);
    SetState();
}

void ZKUIUserPanel::SetState() { Show(BackButton, true); }

void ZKUIUserPanel::ShowPage(engine::SceneObject* page) {
    // Each page is compared with the wanted one, so one pass shows it and hides the others. A null
    // page hides all three.
    for (const auto* p : {&LoginPanelStart, &LoginPanelWait, &LoginPanelError})
        if (engine::SceneObject* o = p->Get()) o->SetActive(o == page);
}

void ZKUIUserPanel::OnLoginButtonClick() {
    Show(LinkErrorText, false);
    Show(LoginInputError, false);
    Show(LoginPanel, true);
    ShowPage(LoginPanelStart.Get());
    ButtonEvent(ButtonName::Login);
}

void ZKUIUserPanel::OnTextInput() {
    if (Shown(LoginInputError)) Show(LoginInputError, false);
}

void ZKUIUserPanel::OnLoginBackgroundClick() {
    // While a request runs, the dialog stays open so that its result still has a page to appear
    // on.
    if (!loginProcessing) Show(LoginPanel, false);
}

void ZKUIUserPanel::OnSendCredentialsButtonClick() {
    engine::Runtime& rt = GetRuntime();
    const std::string password = PasswordInputField ? PasswordInputField->GetText() : "";
    const std::string email = EmailInputField ? EmailInputField->GetText() : "";
    // The length limit counts characters: five "é" take 10 bytes but count as 5 and are rejected,
    // while six pass.
    const bool invalid = password.empty() || CharacterCount(password) < 6 || email.empty() ||
                         !Utils::IsValidEmail(email);
    if (invalid) {
        Show(LoginInputError, true);
        rt.GetLog().Info("Email or password is empty or invalid");
        return;
    }
    rt.GetLog().Info("Valid email and password input");
    service::ZelkorAPI* api = service::ZelkorAPI::Instance();
    // Set before the check for a missing client, because that path goes through
    // OnSigninDeviceFail, which clears the flag and replaces the wait page with the error page.
    loginProcessing = true;
    ShowPage(LoginPanelWait.Get());
    if (!api) {
        rt.GetLog().Error("sign-in: there is no service client in this run");
        // An empty code matches no row in kErrorKeys, so the user sees the general
        // "start_error_http" message.
        OnSigninDeviceFail(std::string(), std::nullopt);
        return;
    }
    // The request may finish after this panel is gone. The callbacks hold a Ref instead of a raw
    // this pointer, and do nothing when it no longer resolves.
    engine::Ref<ZKUIUserPanel> self(this);
    api->StartSequence(service::SigninDevice(
        *api, email, password,
        [self] {
            if (ZKUIUserPanel* p = self.Get()) p->OnSigninDeviceSuccess();
        },
        [self](const std::string& code, const std::optional<std::string>& ex) {
            if (ZKUIUserPanel* p = self.Get()) p->OnSigninDeviceFail(code, ex);
        }));
}

void ZKUIUserPanel::OnSigninDeviceSuccess() {
    Show(LoginPanel, false);
    // Cleared on success as well as on failure; left set, it would stop background clicks from
    // closing the dialog at the next login.
    loginProcessing = false;
    Show(BackButton, true);
    // The password is not kept on screen once it has served.
    if (engine::InputField* p = PasswordInputField.Get()) p->SetTextWithoutNotify("");
    // The name labels would otherwise wait for their panel to be shown again.
    for (ZKUIApiGrab* grab : GetRuntime().FindObjectsOfType<ZKUIApiGrab>(true)) grab->Refresh();
}

void ZKUIUserPanel::OnSigninDeviceFail(const std::string& message,
                                       const std::optional<std::string>& ex) {
    loginProcessing = false;
    ShowPage(LoginPanelError.Get());
    // When present, ex is itself a localization key and skips the table; message is a service code
    // that still has to be translated into one.
    ShowErrorKey(ex ? *ex : GetSigninErrorLocalizationKey(message));
}

void ZKUIUserPanel::ShowErrorKey(const std::string& key) {
    engine::SceneObject* holder = LoginPanelErrorMessageText.Get();
    // A missing holder and a holder without the component both leave label null and end in the
    // same warning; the error page is then visible but keeps its old text.
    auto* label = holder ? holder->GetComponent<localization::TextLocalization>() : nullptr;
    if (!label) {
        GetRuntime().GetLog().Warning("ZKUIUserPanel: the error page has no TextLocalization");
        return;
    }
    // The key must be set before OnLocalize, so that the refresh uses the new message.
    label->SetKey(key);
    label->OnLocalize();
}

std::string ZKUIUserPanel::GetSigninErrorLocalizationKey(const std::string& error) {
    // "UserNotConfirmed" returns "fail_message_user_UserNotConfirmed"; "usernotconfirmed" differs
    // in case, matches nothing and returns "start_error_http".
    for (const auto& [code, key] : kErrorKeys)
        if (error == code) return key;
    return "start_error_http";
}

// Goes back one step per click: from the error page to the start page, from the start page to no
// dialog, and from there to a closed overlay.
void ZKUIUserPanel::OnBackButtonClick() {
    if (Shown(LoginPanel)) {
        if (Shown(LoginPanelStart)) {
            Show(LoginPanel, false);
        } else if (Shown(LoginPanelError)) {
            ShowPage(LoginPanelStart.Get());
        } else {
            // With neither the start nor the error page shown, as during a request, the click is
            // only recorded and the dialog stays as it is.
            ButtonEvent(ButtonName::Back);
        }
        return;
    }
    if (ZKUIBase* overlay = ZKUIBase::Instance()) overlay->CloseUIPanel();
}

bool ZKUIUserPanel::OpenUrl(const std::string& url, const char* what) {
    // Hides the message from an earlier attempt first, so that what is visible afterwards belongs
    // to this one.
    Show(LinkErrorText, false);
    // An empty address never reaches the handler. It becomes a failure without a reason, and the
    // log line below then leaves the reason out.
    const engine::Status opened = url.empty() ? engine::Status::Failure("")
                                              : GetRuntime().Get<platform::UrlHandler>().Open(url);
    if (!opened) {
        GetRuntime().GetLog().Error(std::string("ZKUIUserPanel: the ") + what +
                                    " cannot be opened" +
                                    (url.empty() ? "" : ": " + opened.Error()));
        // The user pressed something: say on screen that nothing will open.
        Show(LinkErrorText, true);
        return false;
    }
    return true;
}

void ZKUIUserPanel::OnRegisterLinkClick() {
    if (ZelkorNetworkRegisterURL.empty()) {
        GetRuntime().GetLog().Error("ZKUIUserPanel: no registration page is configured");
        Show(LinkErrorText, true);
    } else {
        OpenUrl(ZelkorNetworkRegisterURL, "registration page");
    }
    // Recorded whether or not the page opened, since the event stands for the click and not for
    // its result.
    ButtonEvent(ButtonName::Register);
}

void ZKUIUserPanel::OnSupportButtonLinkClick() {
    engine::Runtime& rt = GetRuntime();
    const UiSettings& settings = rt.ClassState<UiSettings>();
    // Device and system come from the installation settings when given there; each falls back to
    // the system's own value separately.
    const std::string device =
        settings.deviceModel.empty() ? SupportMail::SystemDeviceModel() : settings.deviceModel;
    const std::string system = settings.operatingSystem.empty()
                                   ? SupportMail::SystemOperatingSystem()
                                   : settings.operatingSystem;
    const std::string link =
        SupportMail::BuildLink(SupportAddress, rt.App().ProductName(), device, system);
    // BuildLink reports an unusable support address as an empty link, so this is caught here with
    // its own log text instead of in OpenUrl.
    if (link.empty()) {
        rt.GetLog().Error("ZKUIUserPanel: the support address is missing or not an e-mail address");
        Show(LinkErrorText, true);
        return;
    }
    OpenUrl(link, "support mail link");
}

void ZKUIUserPanel::OnFinishTextInput(std::string eventMessage) {
    // Only the form step is recorded; a binding that passes the typed text is caught here.
    const std::string password = PasswordInputField ? PasswordInputField->GetText() : "";
    // The check for an empty password is needed because find on an empty string succeeds at
    // position 0 and would replace every message. With the password "abc123", the message "typed
    // abc123" is replaced as a whole, not just the matching part.
    if (!password.empty() && eventMessage.find(password) != std::string::npos) {
        GetRuntime().GetLog().Warning(
            "ZKUIUserPanel: a form message held the password; recorded as \"Password\"");
        eventMessage = "Password";
    }
    RecordRegistration("Form", "Enter", eventMessage);
}

}  // namespace ui

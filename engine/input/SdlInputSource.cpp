/*
 * Gathers SDL events into a running picture of what is held and touched, then copies that picture
 * into an InputFrame when sampled. Keys, mouse buttons and fingers share one scheme: a down is
 * remembered until the next sample, and an up that arrives before that sample is parked and
 * applied once the frame has been filled. Stick, trigger and phone sensor values are not collected
 * from events but polled from the open devices during sampling, while controller motion bypasses
 * the frame and goes straight to a callback. Connected devices are tracked by SDL's instance id,
 * which ties later events to the slot number used in key names.
 */
#include "engine/input/SdlInputSource.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Metres per second squared in one g, the divisor for accelerometer readings in Sample.
constexpr float kStandardGravity = 9.80665f;

// SDL's left, middle, right are 1, 2, 3; engines count left 0, right 1, middle 2.
int MouseIndex(Uint8 sdlButton) {
    // The index is the position in the mouse_ arrays. Other buttons, such as side buttons, give
    // -1, which HandleEvent drops.
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// Sint16 reaches further down than up: -32768 / 32767 is about -1.00003, so the low end is clamped
// to keep the result within -1..1. 32767 gives exactly 1.
float AxisUnit(Sint16 v) { return std::max(-1.0f, static_cast<float>(v) / 32767.0f); }

}  // namespace

SdlInputSource::SdlInputSource() = default;

// Device and sensor handles are closed before the subsystems they belong to are shut down.
SdlInputSource::~SdlInputSource() {
    for (auto& [id, d] : devices_) {
        // A controller's joystick pointer is borrowed from the controller, so closing the
        // controller is enough. The joystick is closed directly only for a device opened without a
        // controller.
        if (d.controller)
            SDL_GameControllerClose(d.controller);
        else if (d.joystick)
            SDL_JoystickClose(d.joystick);
    }
    if (accelerometer_) SDL_SensorClose(accelerometer_);
    if (gyro_) SDL_SensorClose(gyro_);
    // SDL counts subsystem starts, so this balances the one successful start in OpenDevices and is
    // skipped if there was none.
    if (opened_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK | SDL_INIT_SENSOR);
}

// Calling this again after a success does nothing. After a failure opened_ is still false, so
// another call tries again.
Status SdlInputSource::OpenDevices() {
    if (opened_) return Status::Success();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK | SDL_INIT_SENSOR) != 0) {
        return Status::Failure(SDL_GetError());
    }
    // From here on HandleEvent accepts added devices and the destructor shuts the subsystems down.
    opened_ = true;
    // Devices present at start also arrive as added events; opening twice is guarded.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) AddDevice(i);
    // The first sensor of each kind that opens is used and further ones are ignored. If an open
    // fails the pointer stays null, so the next sensor of that kind gets a try.
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        SDL_SensorType type = SDL_SensorGetDeviceType(i);
        if (type == SDL_SENSOR_ACCEL && !accelerometer_) accelerometer_ = SDL_SensorOpen(i);
        if (type == SDL_SENSOR_GYRO && !gyro_) gyro_ = SDL_SensorOpen(i);
    }
    return Status::Success();
}

// The device index is a position in SDL's current list and can shift as devices come and go, so it
// is turned at once into the instance id, which stays with the device while it is connected.
void SdlInputSource::AddDevice(int deviceIndex) {
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A negative id means the index is no longer valid. A known id is a device that was already
    // opened, for example by the loop in OpenDevices.
    if (instance < 0 || devices_.count(instance)) return;
    Device d;
    // Takes the lowest free slot, counting from 1: with slots 1 and 3 in use the new device gets
    // 2. A slot stays unchanged while its device is connected, because key names contain it.
    std::set<int> used;
    for (const auto& [id, other] : devices_) used.insert(other.slot);
    d.slot = 1;
    while (used.count(d.slot)) ++d.slot;
    if (SDL_IsGameController(deviceIndex)) {
        d.controller = SDL_GameControllerOpen(deviceIndex);
        if (d.controller) {
            d.joystick = SDL_GameControllerGetJoystick(d.controller);
            // Checked once, as the controller opens, so a callback set later does not switch on
            // the sensors of controllers that are already open.
            if (controllerMotion) {
                SDL_GameControllerSetSensorEnabled(d.controller, SDL_SENSOR_GYRO, SDL_TRUE);
                SDL_GameControllerSetSensorEnabled(d.controller, SDL_SENSOR_ACCEL, SDL_TRUE);
            }
            const char* name = SDL_GameControllerName(d.controller);
            d.name = name ? name : "";
        }
    }
    // Reached by plain joysticks and also by a controller that failed to open as one, which then
    // reports raw axes and buttons.
    if (!d.controller) {
        d.joystick = SDL_JoystickOpen(deviceIndex);
        // Nothing has been recorded yet, so the slot stays free and the device can be added again
        // later.
        if (!d.joystick) return;
        const char* name = SDL_JoystickName(d.joystick);
        d.name = name ? name : "";
    }
    devices_[instance] = d;
}

// Takes an instance id, unlike AddDevice. An id that was never opened is ignored.
void SdlInputSource::RemoveDevice(SDL_JoystickID instance) {
    auto it = devices_.find(instance);
    if (it == devices_.end()) return;
    // Once the device is gone its button events are ignored, so its keys are let go here or they
    // would stay held. The text after the number keeps slot 1 from matching the keys of slot 10.
    const std::string prefix = "joystick " + std::to_string(it->second.slot) + " button ";
    for (auto k = held_.begin(); k != held_.end();)
        k = k->rfind(prefix, 0) == 0 ? held_.erase(k) : std::next(k);
    if (it->second.controller)
        SDL_GameControllerClose(it->second.controller);
    else if (it->second.joystick)
        SDL_JoystickClose(it->second.joystick);
    devices_.erase(it);
}

// An empty name means a key without an engine name and is ignored, here and in Release.
void SdlInputSource::Press(const std::string& key) {
    if (key.empty()) return;
    held_.insert(key);
    pressedSinceSample_.insert(key);
    // A new press cancels a parked release, so down, up, down between two samples leaves the key
    // held afterwards.
    releaseAfterSample_.erase(key);
}

// For a quick tap, down and up both arrive before sample N: the key stays in held_, sample N
// reports it, and the end of that Sample removes it, so sample N+1 does not.
void SdlInputSource::Release(const std::string& key) {
    if (key.empty()) return;
    // Down and up between two samples: keep it held for the next one.
    if (pressedSinceSample_.count(key))
        releaseAfterSample_.insert(key);
    else
        held_.erase(key);
}

// Values are cut, not rescaled: with a dead zone of 0.1, 0.09 reads 0 and 0.1 stays 0.1.
float SdlInputSource::Dead(float v) const { return std::fabs(v) < deadZone ? 0.0f : v; }

std::string SdlInputSource::KeyName(SDL_Keycode key) {
    // SDL's codes for letters and digits are their ASCII characters, lower case for letters, so
    // the code itself is the name.
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9))
        return std::string(1, static_cast<char>(key));
    switch (key) {
        case SDLK_MINUS:
            return "-";
        case SDLK_EQUALS:
            return "=";
        case SDLK_LEFTBRACKET:
            return "[";
        case SDLK_RIGHTBRACKET:
            return "]";
        case SDLK_SEMICOLON:
            return ";";
        case SDLK_QUOTE:
            return "'";
        case SDLK_COMMA:
            return ",";
        case SDLK_PERIOD:
            return ".";
        case SDLK_SLASH:
            return "/";
        case SDLK_BACKSLASH:
            return "\\";
        case SDLK_BACKQUOTE:
            return "`";
        case SDLK_SPACE:
            return "space";
        case SDLK_RETURN:
            return "return";
        case SDLK_ESCAPE:
            return "escape";
        case SDLK_AC_BACK:
            return "escape";  // a phone's back key, as engines report it
        case SDLK_BACKSPACE:
            return "backspace";
        case SDLK_TAB:
            return "tab";
        case SDLK_DELETE:
            return "delete";
        case SDLK_INSERT:
            return "insert";
        case SDLK_HOME:
            return "home";
        case SDLK_END:
            return "end";
        case SDLK_PAGEUP:
            return "page up";
        case SDLK_PAGEDOWN:
            return "page down";
        case SDLK_UP:
            return "up";
        case SDLK_DOWN:
            return "down";
        case SDLK_LEFT:
            return "left";
        case SDLK_RIGHT:
            return "right";
        case SDLK_LSHIFT:
            return "left shift";
        case SDLK_RSHIFT:
            return "right shift";
        case SDLK_LCTRL:
            return "left ctrl";
        case SDLK_RCTRL:
            return "right ctrl";
        case SDLK_LALT:
            return "left alt";
        case SDLK_RALT:
            return "right alt";
        case SDLK_LGUI:
            return "left cmd";
        case SDLK_RGUI:
            return "right cmd";
        // The keypad's enter key has its own name, apart from "return", though both add a newline
        // to the text.
        case SDLK_KP_ENTER:
            return "enter";
        case SDLK_MENU:
            return "menu";
        case SDLK_CAPSLOCK:
            return "caps lock";
        case SDLK_KP_PLUS:
            return "[+]";
        case SDLK_KP_MINUS:
            return "[-]";
        case SDLK_KP_MULTIPLY:
            return "[*]";
        case SDLK_KP_DIVIDE:
            return "[/]";
        case SDLK_KP_PERIOD:
            return "[.]";
        default:
            break;
    }
    // SDL numbers the keypad digits 1 to 9 in a row with 0 after 9, so 0 needs its own test.
    // SDLK_KP_7 gives 6 + 1, "[7]".
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return "[" + std::to_string(key - SDLK_KP_1 + 1) + "]";
    if (key == SDLK_KP_0) return "[0]";
    if (key >= SDLK_F1 && key <= SDLK_F12) return "f" + std::to_string(key - SDLK_F1 + 1);
    // F13 does not follow F12 in SDL's codes, hence a second range: SDLK_F14 gives 1 + 13, "f14".
    if (key >= SDLK_F13 && key <= SDLK_F15) return "f" + std::to_string(key - SDLK_F13 + 13);
    return "";
}

// Updates the collected state and never touches an InputFrame; the result shows at the next
// Sample. Events of other types are ignored.
void SdlInputSource::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
            // Auto-repeat is dropped before the text lines below too, so holding backspace adds
            // one '\b' per physical press.
            if (e.key.repeat) break;
            Press(KeyName(e.key.keysym.sym));
            // Text input events bring typed characters, not these editing keys, so backspace and
            // newline are put into the text in the order they were pressed.
            if (e.key.keysym.sym == SDLK_BACKSPACE) text_ += '\b';
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) text_ += '\n';
            break;
        case SDL_KEYUP:
            Release(KeyName(e.key.keysym.sym));
            break;
        case SDL_TEXTINPUT:
            // Appends, since several text events can arrive between samples. The bytes are UTF-8.
            text_ += e.text.text;
            break;
        case SDL_MOUSEMOTION:
            // Fingers are read as fingers; the Input service makes the mouse from them.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            mouseWindow_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            // The size is needed in Sample to scale the position. If the window no longer exists
            // the last known size is kept.
            if (SDL_Window* w = SDL_GetWindowFromID(e.motion.windowID))
                SDL_GetWindowSize(w, &windowSize_.x, &windowSize_.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            // A click also moves the pointer, so its position is right even without a motion event
            // before it.
            mouseWindow_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            int i = MouseIndex(e.button.button);
            if (i < 0) break;
            auto index = static_cast<size_t>(i);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                mouse_[index] = true;
                // Same scheme as Press and Release, with an array slot per button instead of a key
                // name.
                mousePressedSinceSample_[index] = true;
                mouseReleaseAfterSample_[index] = false;
            } else if (mousePressedSinceSample_[index]) {
                mouseReleaseAfterSample_[index] = true;
            } else {
                mouse_[index] = false;
            }
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION: {
            // Touches that SDL makes up from the mouse are skipped, otherwise one click would
            // count as both mouse and finger.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) {
                // Movement of a finger whose down was not seen does not create a finger.
                if (e.type == SDL_FINGERMOTION) break;
                // SDL's finger ids can be arbitrary, so each finger gets the lowest free number
                // from 0: with 0 and 2 down the next is 1. A finger whose lift is parked still
                // occupies its number.
                std::set<int> used;
                for (const auto& [id, f] : fingers_) used.insert(f.fingerId);
                FingerState f;
                while (used.count(f.fingerId)) ++f.fingerId;
                it = fingers_.emplace(e.tfinger.fingerId, f).first;
                fingersDownSinceSample_.insert(e.tfinger.fingerId);
            }
            // A down for an id whose lift is still parked takes the lift back, so the finger stays
            // down under the same number.
            fingersLiftAfterSample_.erase(e.tfinger.fingerId);
            it->second.x = e.tfinger.x;
            it->second.y = e.tfinger.y;
            break;
        }
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end()) break;
            // The lifting position is stored because a finger that came down since the last sample
            // is still reported once.
            it->second.x = e.tfinger.x;
            it->second.y = e.tfinger.y;
            if (fingersDownSinceSample_.count(e.tfinger.fingerId))
                fingersLiftAfterSample_.insert(e.tfinger.fingerId);
            else
                fingers_.erase(it);
            break;
        }
        case SDL_CONTROLLERSENSORUPDATE:
            // Called at once from within event handling, with a pointer into the event, so the
            // values must be copied to outlive the call. Without a sensor timestamp the event's
            // milliseconds are used: 1250 becomes 1250000 microseconds.
            if (controllerMotion &&
                (e.csensor.sensor == SDL_SENSOR_GYRO || e.csensor.sensor == SDL_SENSOR_ACCEL))
                controllerMotion(e.csensor.sensor == SDL_SENSOR_GYRO,
                                 e.csensor.timestamp_us ? e.csensor.timestamp_us
                                                        : uint64_t(e.csensor.timestamp) * 1000,
                                 e.csensor.data);
            break;
        case SDL_JOYDEVICEADDED:
            // For this event `which` is a device index; for the removal below it is an instance
            // id.
            if (opened_) AddDevice(e.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            RemoveDevice(e.jdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = devices_.find(e.cbutton.which);
            // A device opened as a plain joystick is left to the raw button case below.
            if (it == devices_.end() || !it->second.controller) break;
            int b = e.cbutton.button;
            int mapped = -1;
            switch (b) {
                case SDL_CONTROLLER_BUTTON_A:
                    mapped = 0;
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    mapped = 1;
                    break;
                case SDL_CONTROLLER_BUTTON_X:
                    mapped = 2;
                    break;
                case SDL_CONTROLLER_BUTTON_Y:
                    mapped = 3;
                    break;
                case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
                    mapped = 4;
                    break;
                case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
                    mapped = 5;
                    break;
                case SDL_CONTROLLER_BUTTON_BACK:
                    mapped = 6;
                    break;
                case SDL_CONTROLLER_BUTTON_START:
                    mapped = 7;
                    break;
                case SDL_CONTROLLER_BUTTON_LEFTSTICK:
                    mapped = 8;
                    break;
                case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
                    mapped = 9;
                    break;
                case SDL_CONTROLLER_BUTTON_GUIDE:
                    mapped = 10;
                    break;
                default:
                    break;  // the d-pad reads as axes
            }
            if (mapped < 0) break;
            std::string key =
                "joystick " + std::to_string(it->second.slot) + " button " + std::to_string(mapped);
            if (e.type == SDL_CONTROLLERBUTTONDOWN)
                Press(key);
            else
                Release(key);
            break;
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            // Raw buttons 0 to 19 are passed on under their own number and higher ones are
            // dropped.
            auto it = devices_.find(e.jbutton.which);
            // Controllers send both kinds of event; they are read through their mapping.
            if (it == devices_.end() || it->second.controller || e.jbutton.button >= 20) break;
            std::string key = "joystick " + std::to_string(it->second.slot) + " button " +
                              std::to_string(e.jbutton.button);
            if (e.type == SDL_JOYBUTTONDOWN)
                Press(key);
            else
                Release(key);
            break;
        }
        default:
            break;
    }
}

// Fills the frame first and applies parked releases last; the other way round, quick taps would
// vanish unseen. Touches and joystick names are appended, so `out` should arrive without any.
void SdlInputSource::Sample(const InputSampleContext& context, InputFrame& out) {
    out.keys = held_;
    for (size_t i = 0; i < mouse_.size(); ++i) out.mouseButtons[i] = mouse_[i];
    // Window pixels to screen pixels, origin bottom-left.
    float sx = 1.0f, sy = 1.0f;
    // Without a known window or screen size the scale stays 1, which also avoids dividing by zero.
    // The window size is first learned from a mouse motion.
    if (windowSize_.x > 0 && windowSize_.y > 0 && context.screenWidth > 0 &&
        context.screenHeight > 0) {
        sx = static_cast<float>(context.screenWidth) / static_cast<float>(windowSize_.x);
        sy = static_cast<float>(context.screenHeight) / static_cast<float>(windowSize_.y);
    }
    // With an 800x600 window and a 1600x1200 screen both scales are 2, so window point (100, 50)
    // becomes (200, 1200 - 100), or (200, 1100).
    out.mousePosition = {mouseWindow_.x * sx,
                         static_cast<float>(context.screenHeight) - mouseWindow_.y * sy};
    // Finger positions are fractions of the window, so they need no window size: y 0.25 on a
    // screen 1000 high becomes 750 from the bottom.
    for (const auto& [id, f] : fingers_)
        out.touches.push_back({f.fingerId,
                               {f.x * static_cast<float>(context.screenWidth),
                                (1.0f - f.y) * static_cast<float>(context.screenHeight)}});
    std::sort(out.touches.begin(), out.touches.end(),
              [](const RawTouch& a, const RawTouch& b) { return a.fingerId < b.fingerId; });

    // devices_ is ordered by instance id, which differs from slot order once a freed slot has been
    // reused, so the devices are sorted by slot before use.
    std::vector<const Device*> bySlot;
    for (const auto& [id, d] : devices_) bySlot.push_back(&d);
    std::sort(bySlot.begin(), bySlot.end(),
              [](const Device* a, const Device* b) { return a->slot < b->slot; });
    // Axes of all joysticks together: the largest deflection of each wins.
    auto put = [&](int axis, float v) {
        std::string name = "Axis" + std::to_string(axis);
        // The dead zone comes before the comparison. With 0.3 from slot 1 and -0.8 from slot 2 the
        // axis reads -0.8; on equal deflection the lower slot's value stays.
        v = Dead(v);
        auto it = out.axes.find(name);
        if (it == out.axes.end() || std::fabs(v) > std::fabs(it->second)) out.axes[name] = v;
    };
    for (const Device* d : bySlot) {
        out.joystickNames.push_back(d->name);
        if (d->controller) {
            SDL_GameController* c = d->controller;
            put(1, AxisUnit(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX)));
            put(2, AxisUnit(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY)));
            put(4, AxisUnit(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX)));
            put(5, AxisUnit(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY)));
            float lt = AxisUnit(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
            float rt = AxisUnit(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
            // Both triggers share this axis and cancel out: right 1 and left 0.25 give 0.75, both
            // fully pulled give 0.
            put(3, rt - lt);
            put(9, lt);
            put(10, rt);
            auto button = [&](SDL_GameControllerButton b) {
                return SDL_GameControllerGetButton(c, b) ? 1.0f : 0.0f;
            };
            // Opposite d-pad directions held together give 0.
            put(6,
                button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) - button(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
            put(7, button(SDL_CONTROLLER_BUTTON_DPAD_UP) - button(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
        } else if (d->joystick) {
            // At most 20 axes are read. SDL returns a negative count on error, and then the loop
            // does not run.
            int n = std::min(SDL_JoystickNumAxes(d->joystick), 20);
            for (int i = 0; i < n; ++i) put(i + 1, AxisUnit(SDL_JoystickGetAxis(d->joystick, i)));
        }
    }

    float data[3] = {0, 0, 0};
    // If the read fails, the acceleration already in `out` is left alone. A reading of 9.80665 on
    // an axis becomes -1.
    if (accelerometer_ && SDL_SensorGetData(accelerometer_, data, 3) == 0)
        // SDL reports the reaction to gravity in m/s^2; engines report gravity itself in g.
        out.acceleration = {-data[0] / kStandardGravity, -data[1] / kStandardGravity,
                            -data[2] / kStandardGravity};
    // Tells of the gyroscope opened in OpenDevices; one inside a game controller does not count.
    out.gyroPresent = gyro_ != nullptr;
    out.text = std::move(text_);
    // A moved-from string has no guaranteed content, so it is cleared to keep this text out of the
    // next frame.
    text_.clear();

    // Presses seen, now late releases.
    for (const auto& key : releaseAfterSample_) held_.erase(key);
    releaseAfterSample_.clear();
    // From here a release takes effect at once, until the key is pressed again.
    pressedSinceSample_.clear();
    for (size_t i = 0; i < mouse_.size(); ++i) {
        if (mouseReleaseAfterSample_[i]) mouse_[i] = false;
        mouseReleaseAfterSample_[i] = false;
        mousePressedSinceSample_[i] = false;
    }
    // Lifted fingers leave after being reported, which frees their numbers for new ones.
    for (SDL_FingerID id : fingersLiftAfterSample_) fingers_.erase(id);
    fingersLiftAfterSample_.clear();
    fingersDownSinceSample_.clear();
}

}  // namespace engine

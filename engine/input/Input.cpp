/*
 * Keeps two samples of device state, the current and the previous one, and answers every query
 * from them. Sample runs in the input phase of a frame: it shifts the current state to the
 * previous, lets the source fill a fresh frame, normalises it, and then derives touches, mouse,
 * smoothed axes and compass from it in that order. The getters do not change this state; they only
 * add to the set of names already warned about, so that a wrong name polled every frame logs once.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/NumberText.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"

namespace engine {

namespace {

// Keyboard axes move towards their target at this rate per second and fall back to 0 at the
// same rate, jumping to 0 first when the direction reverses.
constexpr float kKeyAxisSensitivity = 3.0f;
constexpr float kMouseAxisScale = 0.1f;

// On failure `out` keeps its old value.
bool ParseInt(std::string_view text, int& out) {
    const Result<int> n = NumberText::Parse<int>(text);
    if (n) out = *n;
    return n.IsOk();
}

// "joystick button N" and "joystick K button N".
bool ParseJoystickKey(std::string_view name, int& joystick, int& button) {
    constexpr std::string_view kPrefix = "joystick ";
    if (name.substr(0, kPrefix.size()) != kPrefix) return false;
    std::string_view rest = name.substr(kPrefix.size());
    // Joystick 0 stands for a name without a number: "joystick button 5" gives 0 and 5, "joystick
    // 2 button 5" gives 2 and 5. The outputs may have been written even when the result is false.
    joystick = 0;
    constexpr std::string_view kButton = "button ";
    if (rest.substr(0, kButton.size()) != kButton) {
        size_t space = rest.find(' ');
        if (space == std::string_view::npos || !ParseInt(rest.substr(0, space), joystick) ||
            joystick < 1 || joystick > 16)
            return false;
        rest = rest.substr(space + 1);
        if (rest.substr(0, kButton.size()) != kButton) return false;
    }
    return ParseInt(rest.substr(kButton.size()), button) && button >= 0 &&
           button < Input::kJoystickButtons;
}

// Names up to "mouse 6" are accepted although three buttons are stored; KeyIn reads the rest as
// not held.
bool ParseMouseKey(std::string_view name, int& button) {
    constexpr std::string_view kPrefix = "mouse ";
    return name.substr(0, kPrefix.size()) == kPrefix &&
           ParseInt(name.substr(kPrefix.size()), button) && button >= 0 && button <= 6;
}

// "Axis1".."Axis20".
bool ParseJoystickAxis(std::string_view name, int& axis) {
    return name.substr(0, 4) == "Axis" && ParseInt(name.substr(4), axis) && axis >= 1 &&
           axis <= Input::kJoystickAxes;
}

float AxisValue(const InputFrame& frame, const char* name) {
    auto it = frame.axes.find(name);
    return it == frame.axes.end() ? 0.0f : it->second;
}

// On equal magnitudes the first argument wins, so a keyboard value of 1 beats a stick at -1.
float LargerMagnitude(float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; }

// With step 0.05, going from 0.5 towards -1 first snaps to 0 and gives -0.05. Towards 0 there is
// no snap, so 0.5 becomes 0.45. The min and max stop the value at the target when the step would
// overshoot it.
float MoveAxis(float current, float target, float step) {
    if (target != 0.0f && current != 0.0f && (target > 0.0f) != (current > 0.0f)) current = 0.0f;
    if (current < target) return std::min(current + step, target);
    if (current > target) return std::max(current - step, target);
    return current;
}

}  // namespace

Input::Input(Runtime& runtime) : runtime_(runtime) {
    buttons_["Fire1"] = {{"left ctrl", "mouse 0", "joystick button 0"}};
    buttons_["Fire2"] = {{"left alt", "mouse 1", "joystick button 1"}};
    buttons_["Fire3"] = {{"left shift", "mouse 2", "joystick button 2"}};
    buttons_["Jump"] = {{"space", "joystick button 3"}};
    buttons_["Submit"] = {{"return", "enter", "space", "joystick button 0"}};
    buttons_["Cancel"] = {{"escape", "joystick button 1"}};
    // The hook captures `this`, so it must not outlive the object; the destructor removes it by
    // this id.
    hookId_ = runtime_.AddFrameHook(FramePhase::Input, [this] { Sample(); });
}

Input::~Input() { runtime_.RemoveFrameHook(hookId_); }

void Input::SetSource(std::shared_ptr<InputSource> source) { source_ = std::move(source); }

// Switching off clears the readings at once. Switching on leaves them at 0 until the next Sample,
// which also tells the source that the compass is wanted.
void Input::SetCompassEnabled(bool enabled) {
    compass_.enabled = enabled;
    if (!enabled) {
        compass_.magneticHeading = 0.0f;
        compass_.trueHeading = 0.0f;
        compass_.headingAccuracy = 0.0f;
    }
}

bool Input::IsKnownKey(std::string_view name) {
    if (name.size() == 1) {
        char c = name[0];
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("-=[];',./\\`").find(c) != std::string_view::npos;
    }
    static const std::set<std::string, std::less<>> kNamed = {
        "space",    "return",     "escape",      "backspace", "tab",        "delete",   "insert",
        "home",     "end",        "page up",     "page down", "up",         "down",     "left",
        "right",    "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
        "left cmd", "right cmd",  "enter",       "menu",      "caps lock",  "[0]",      "[1]",
        "[2]",      "[3]",        "[4]",         "[5]",       "[6]",        "[7]",      "[8]",
        "[9]",      "[+]",        "[-]",         "[*]",       "[/]",        "[.]"};
    if (kNamed.count(name)) return true;
    int n = 0, k = 0;
    // A number after "f" settles the answer here: "f15" is known and "f16" is not. Other words
    // fall through to the mouse and joystick forms.
    if (name.size() >= 2 && name[0] == 'f' && ParseInt(name.substr(1), n)) return n >= 1 && n <= 15;
    return ParseMouseKey(name, n) || ParseJoystickKey(name, k, n);
}

bool Input::KnownKeyOrWarn(std::string_view name) const {
    if (IsKnownKey(name)) return true;
    // The prefix keeps keys, axes and buttons apart in the one warned set, so the same wrong name
    // used as a key and as an axis is reported for both.
    std::string key = "key:" + std::string(name);
    if (warned_.insert(key).second)
        runtime_.GetLog().Warning("Input key '" + std::string(name) +
                                  "' is unknown; it reads as not pressed");
    return false;
}

bool Input::AxisKnownOrWarn(std::string_view name) const {
    int axis = 0;
    if (name == "Horizontal" || name == "Vertical" || name == "Mouse X" || name == "Mouse Y" ||
        ParseJoystickAxis(name, axis))
        return true;
    std::string key = "axis:" + std::string(name);
    if (warned_.insert(key).second)
        runtime_.GetLog().Warning("Input axis '" + std::string(name) +
                                  "' is not set up; it reads 0");
    return false;
}

// The result points into the button map. Redefining the button changes the keys behind that
// pointer.
const Input::ButtonDef* Input::FindButtonOrWarn(std::string_view name) const {
    auto it = buttons_.find(name);
    if (it != buttons_.end()) return &it->second;
    std::string key = "button:" + std::string(name);
    if (warned_.insert(key).second)
        runtime_.GetLog().Warning("Input button '" + std::string(name) +
                                  "' is not set up; it reads as not pressed");
    return nullptr;
}

void Input::DefineButton(std::string name, std::vector<std::string> keys) {
    // Unknown keys are reported here but still stored. The button getters do not check key names
    // again, so such a key simply never matches a known one.
    for (const auto& k : keys) KnownKeyOrWarn(k);
    buttons_[std::move(name)] = {std::move(keys)};
}

bool Input::KeyIn(const InputFrame& frame, const std::array<bool, 3>& mouse,
                  std::string_view name) const {
    int button = 0;
    // Mouse names are answered from the separate array, not from the key set, because that array
    // also carries the button simulated from touches. The size check covers "mouse 3" to "mouse
    // 6".
    if (ParseMouseKey(name, button))
        return button < static_cast<int>(mouse.size()) && mouse[static_cast<size_t>(button)];
    return frame.keys.count(std::string(name)) != 0;
}

bool Input::GetKey(std::string_view name) const {
    return KnownKeyOrWarn(name) && KeyIn(now_, mouseNow_, name);
}

// True only in the sample where the key is held now and was not in the one before; a second Sample
// with the key still held ends it.
bool Input::GetKeyDown(std::string_view name) const {
    return KnownKeyOrWarn(name) && KeyIn(now_, mouseNow_, name) &&
           !KeyIn(before_, mouseBefore_, name);
}

bool Input::GetKeyUp(std::string_view name) const {
    return KnownKeyOrWarn(name) && !KeyIn(now_, mouseNow_, name) &&
           KeyIn(before_, mouseBefore_, name);
}

bool Input::GetButton(std::string_view name) const {
    const ButtonDef* def = FindButtonOrWarn(name);
    if (!def) return false;
    for (const auto& k : def->keys)
        if (KeyIn(now_, mouseNow_, k)) return true;
    return false;
}

bool Input::GetButtonDown(std::string_view name) const {
    const ButtonDef* def = FindButtonOrWarn(name);
    if (!def) return false;
    // The edge belongs to the button as a whole. With left ctrl already holding "Fire1", pressing
    // mouse 0 gives no new down, and swapping one key for the other within a single sample gives
    // none either.
    bool now = false, before = false;
    for (const auto& k : def->keys) {
        now = now || KeyIn(now_, mouseNow_, k);
        before = before || KeyIn(before_, mouseBefore_, k);
    }
    return now && !before;
}

bool Input::GetButtonUp(std::string_view name) const {
    const ButtonDef* def = FindButtonOrWarn(name);
    if (!def) return false;
    // The button goes up only when the last of its held keys is released.
    bool now = false, before = false;
    for (const auto& k : def->keys) {
        now = now || KeyIn(now_, mouseNow_, k);
        before = before || KeyIn(before_, mouseBefore_, k);
    }
    return !now && before;
}

// Joystick buttons count too, since they arrive as names in the key set. Axes do not.
bool Input::anyKey() const {
    return !now_.keys.empty() ||
           std::find(mouseNow_.begin(), mouseNow_.end(), true) != mouseNow_.end();
}

// Here a newly pressed key counts even while others are held, unlike the edge of a named button.
bool Input::anyKeyDown() const {
    for (const auto& key : now_.keys)
        if (!before_.keys.count(key)) return true;
    for (size_t i = 0; i < mouseNow_.size(); ++i)
        if (mouseNow_[i] && !mouseBefore_[i]) return true;
    return false;
}

bool Input::GetMouseButton(int button) const {
    // The range test must come first, because a negative number cast to size_t would index far
    // outside the array.
    return button >= 0 && button < 3 && mouseNow_[static_cast<size_t>(button)];
}

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < 3 && mouseNow_[static_cast<size_t>(button)] &&
           !mouseBefore_[static_cast<size_t>(button)];
}

bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < 3 && !mouseNow_[static_cast<size_t>(button)] &&
           mouseBefore_[static_cast<size_t>(button)];
}

Touch Input::GetTouch(int index) const {
    if (index >= 0 && index < touchCount()) return touches_[static_cast<size_t>(index)];
    // One fixed entry serves all indices, so only the first out-of-range call is logged, whatever
    // index later calls use.
    if (warned_.insert("touch-index").second)
        runtime_.GetLog().Warning("Input.GetTouch(" + std::to_string(index) +
                                  ") is out of range (touchCount " + std::to_string(touchCount()) +
                                  ")");
    return Touch{};
}

float Input::KeyboardAxis(const InputFrame& frame, bool horizontal) const {
    auto held = [&](const char* k) { return frame.keys.count(k) != 0; };
    float v = 0.0f;
    if (horizontal) {
        // The two keys of one direction do not add up, and opposite directions cancel: right and d
        // give 1, right and left give 0.
        if (held("right") || held("d")) v += 1.0f;
        if (held("left") || held("a")) v -= 1.0f;
    } else {
        if (held("up") || held("w")) v += 1.0f;
        if (held("down") || held("s")) v -= 1.0f;
    }
    return v;
}

float Input::StickAxis(const InputFrame& frame, bool horizontal) const {
    // A stick pushed up reports a negative second axis.
    return horizontal ? AxisValue(frame, "Axis1") : -AxisValue(frame, "Axis2");
}

float Input::GetAxis(std::string_view name) const {
    if (!AxisKnownOrWarn(name)) return 0.0f;
    // Only the keyboard part is smoothed. The stick value is used as sampled, so a stick at 0.8
    // wins at once over a key that has ramped up to 0.3.
    if (name == "Horizontal") return LargerMagnitude(smoothHorizontal_, StickAxis(now_, true));
    if (name == "Vertical") return LargerMagnitude(smoothVertical_, StickAxis(now_, false));
    return GetAxisRaw(name);
}

float Input::GetAxisRaw(std::string_view name) const {
    if (!AxisKnownOrWarn(name)) return 0.0f;
    if (name == "Horizontal")
        return LargerMagnitude(KeyboardAxis(now_, true), StickAxis(now_, true));
    if (name == "Vertical")
        return LargerMagnitude(KeyboardAxis(now_, false), StickAxis(now_, false));
    // Mouse axes are movement since the last sample and are not clamped: 30 pixels to the right
    // read 3.0.
    if (name == "Mouse X") return mouseDelta_.x * kMouseAxisScale;
    if (name == "Mouse Y") return mouseDelta_.y * kMouseAxisScale;
    // Only the numbered joystick axes get this far. One that the source did not report reads 0.
    auto it = now_.axes.find(std::string(name));
    return it == now_.axes.end() ? 0.0f : it->second;
}

// Rebuilds the touch list by comparing the reported fingers with those of the previous sample,
// matched by id. Fingers that are down come first, in the source's order, followed by the ones
// that have just lifted; Sample relies on this list when it simulates the mouse.
void Input::UpdateTouches(const InputFrame& frame) {
    touches_.clear();
    std::map<int, glm::vec2> seen;
    for (const RawTouch& raw : frame.touches) {
        if (seen.count(raw.fingerId)) continue;  // a finger reported twice counts once
        seen[raw.fingerId] = raw.position;
        Touch t;
        t.fingerId = raw.fingerId;
        t.position = raw.position;
        auto last = lastTouchPositions_.find(raw.fingerId);
        // A new finger has no earlier position, so its delta stays 0 in the frame where it begins.
        if (last == lastTouchPositions_.end()) {
            t.phase = TouchPhase::kBegan;
        } else {
            t.deltaPosition = raw.position - last->second;
            t.phase =
                t.deltaPosition == glm::vec2(0.0f) ? TouchPhase::kStationary : TouchPhase::kMoved;
        }
        touches_.push_back(t);
    }
    // A finger that is gone is reported once more, as ended where it was last seen.
    for (const auto& [id, position] : lastTouchPositions_) {
        if (seen.count(id)) continue;
        Touch t;
        t.fingerId = id;
        t.position = position;
        t.phase = TouchPhase::kEnded;
        touches_.push_back(t);
    }
    // Only fingers seen now are remembered, which is what limits the ended report to one frame. A
    // finger down in samples 1 and 2 is ended in sample 3 and absent in 4; if its id returns
    // later, it begins anew.
    lastTouchPositions_ = std::move(seen);
}

void Input::UpdateSmoothing(float dt) {
    // With dt 0.1 the step is 0.3, so a held key reads about 0.3, 0.6, 0.9 and then 1.
    float step = kKeyAxisSensitivity * dt;
    smoothHorizontal_ = MoveAxis(smoothHorizontal_, KeyboardAxis(now_, true), step);
    smoothVertical_ = MoveAxis(smoothVertical_, KeyboardAxis(now_, false), step);
}

void Input::Sample() {
    // From here until the new frame is assigned below, now_ is moved-from and its contents must
    // not be relied on.
    before_ = std::move(now_);
    mouseBefore_ = mouseNow_;
    InputFrame frame;
    InputSampleContext context;
    context.frame = runtime_.GetTime().frameCount;
    context.screenWidth = runtime_.GetScreen().width;
    context.screenHeight = runtime_.GetScreen().height;
    context.compassEnabled = compass_.enabled;
    // Without a source the frame stays idle, so whatever was held before shows as released in this
    // sample.
    if (source_) source_->Sample(context, frame);

    // Keys of a numbered joystick also count as the same key of any joystick.
    std::vector<std::string> anyJoystick;
    // The extra names are gathered first and inserted after the loop, so the set does not grow
    // while it is walked. "joystick 2 button 3" adds "joystick button 3", which is the name "Jump"
    // listens to.
    for (const auto& key : frame.keys) {
        int joystick = 0, button = 0;
        if (ParseJoystickKey(key, joystick, button) && joystick != 0)
            anyJoystick.push_back("joystick button " + std::to_string(button));
    }
    frame.keys.insert(anyJoystick.begin(), anyJoystick.end());
    // The finite test is needed because clamp would let a NaN through; NaN and infinities become
    // 0.
    for (auto& [name, value] : frame.axes)
        value = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    now_ = std::move(frame);

    UpdateTouches(now_);
    glm::vec2 previousMouse = mousePosition_;
    // The buttons are copied out of the frame so that a touch can hold button 0 below without
    // altering what the source reported.
    for (size_t i = 0; i < mouseNow_.size(); ++i) mouseNow_[i] = now_.mouseButtons[i];
    mousePosition_ = now_.mousePosition;
    if (simulateMouseWithTouches && !touches_.empty()) {
        // The first finger still down leads; on its last frame, the one that lifted.
        const Touch* lead = &touches_.front();
        for (const Touch& t : touches_)
            if (t.phase != TouchPhase::kEnded && t.phase != TouchPhase::kCanceled) {
                lead = &t;
                break;
            }
        // On the lifting frame the position stays on the finger while button 0 is no longer
        // forced, so the button-up happens where the finger left. With no touches left, the
        // position returns to the one the source reports.
        mousePosition_ = lead->position;
        if (lead->phase != TouchPhase::kEnded && lead->phase != TouchPhase::kCanceled)
            mouseNow_[0] = true;
    }
    // The first sample has no real predecessor. Measured from the initial (0, 0), a mouse at (400,
    // 300) would otherwise read as a jump of 40 on "Mouse X".
    mouseDelta_ = sampledOnce_ ? mousePosition_ - previousMouse : glm::vec2(0.0f);
    // This must follow the assignment of now_, since the targets come from the keys held in the
    // new frame.
    UpdateSmoothing(runtime_.GetTime().unscaledDeltaTime);

    if (compass_.enabled) {
        compass_.magneticHeading = now_.magneticHeading;
        compass_.trueHeading = now_.trueHeading;
        compass_.headingAccuracy = now_.headingAccuracy;
    }
    sampledOnce_ = true;
}

}  // namespace engine

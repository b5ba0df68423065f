/*
 * Maps logical axes and buttons to joystick inputs through three tables in the shared state:
 * button numbers, axis numbers and axis multipliers. The read functions look the tables up on
 * every call, so a new mapping takes effect at once. The scan functions store whichever input is
 * being held and save the tables as text under the joystick's name, from which LoadJoystickPrefs
 * restores them. The Zlk functions bypass the tables and read fixed inputs, and
 * InitializeJoystickSetup creates the screen for remapping.
 */
#include "vr/ZelkorInput.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/core/NumberText.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/SettingsStore.h"
#include "engine/input/Input.h"
#include "vr/JoystickSetup.h"
#include "vr/JoystickSetupParameters.h"

namespace vr {

namespace {

engine::Input& In() { return engine::Runtime::Current().Get<engine::Input>(); }

// Guards the table lookups, since callers can cast any integer to Axis or Button. One bound serves
// both, as the tables are all kCount long.
bool InRange(int32_t i) { return i >= 0 && i < ZelkorInput::kCount; }

// The primary mouse button (a touch on a phone) also works as these two buttons.
bool MouseDoubles(ZelkorInput::Button b) {
    return b == ZelkorInput::Button::A || b == ZelkorInput::Button::RightControl;
}

// Hand-edited preferences: spaces around a number and a leading '+' are fine. Floats must be
// finite: an infinite or NaN multiplier would poison every read of the axis.
template <class T>
bool ParseLenient(std::string_view s, T& out) {
    const engine::Result<T> n = engine::NumberText::Parse<T>(s, {.lenient = true});
    // On failure `out` keeps its old value, which ParsePrefs relies on to leave an entry
    // unchanged.
    if (n) out = *n;
    return n.IsOk();
}

// Converting a float that does not fit into an int is undefined in C++, so such values are clamped
// and NaN becomes 0. INT_MAX rounds up to 2^31 as a float, hence the >= test. Fractions are cut
// towards zero: -1.9 gives -1.
int32_t Truncate(float v) {
    if (!(v == v)) return 0;
    if (v >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

// By default each entry maps to its own input. Buttons count from 0 but axes from 1, so index 0
// means button 0 and axis 1. Vertical1 starts inverted.
ZelkorInput::Fields::Fields() {
    for (int i = 0; i < kCount; ++i) {
        joystickButtons[i] = i;
        joystickAxis[i] = i + 1;
        joystickAxisDir[i] = 1.0f;
    }
    joystickAxisDir[static_cast<int>(Axis::Vertical1)] = -1.0f;
}

ZelkorInput::Fields& ZelkorInput::State() {
    return engine::Runtime::Current().ClassState<Fields>();
}

float ZelkorInput::GetJoystickAxis(Axis a) {
    const int32_t i = static_cast<int32_t>(a);
    if (!InRange(i)) return 0.0f;
    const Fields& s = State();
    engine::Input& in = In();
    float v = in.GetAxis(AxisName(s.joystickAxis[i])) * s.joystickAxisDir[i];
    // The engine's own axes are added after the multiplier, so remapping or inverting the joystick
    // does not affect them. The sum is not clamped: two full deflections give 2.
    if (a == Axis::Horizontal1) v += in.GetAxis("Horizontal");
    if (a == Axis::Vertical1) v += in.GetAxis("Vertical");
    return v;
}

bool ZelkorInput::GetJoystickButton(Button b) {
    const int32_t i = static_cast<int32_t>(b);
    if (!InRange(i)) return false;
    engine::Input& in = In();
    if (in.GetKey(ButtonKey(State().joystickButtons[i]))) return true;
    return MouseDoubles(b) && in.GetMouseButton(0);
}

// The mapped key and the mouse are tested separately, so a mouse press is reported as down even
// while the joystick key is already held.
bool ZelkorInput::GetJoystickButtonDown(Button b) {
    const int32_t i = static_cast<int32_t>(b);
    if (!InRange(i)) return false;
    engine::Input& in = In();
    if (in.GetKeyDown(ButtonKey(State().joystickButtons[i]))) return true;
    return MouseDoubles(b) && in.GetMouseButtonDown(0);
}

bool ZelkorInput::GetJoystickButtonUp(Button b) {
    const int32_t i = static_cast<int32_t>(b);
    if (!InRange(i)) return false;
    engine::Input& in = In();
    if (in.GetKeyUp(ButtonKey(State().joystickButtons[i]))) return true;
    return MouseDoubles(b) && in.GetMouseButtonUp(0);
}

bool ZelkorInput::GetJoystickAnyButtonDown() {
    for (int i = 0; i < kCount; ++i)
        if (GetJoystickButtonDown(static_cast<Button>(i))) return true;
    return false;
}

bool ZelkorInput::GetJoystickAnyAxis() {
    // Small deflections up to 0.1 are ignored, so a stick resting slightly off centre does not
    // count as input.
    for (int i = 0; i < kCount; ++i)
        if (std::fabs(GetJoystickAxis(static_cast<Axis>(i))) > 0.1f) return true;
    return false;
}

std::string ZelkorInput::currentJoystickName() {
    const std::vector<std::string> names = In().GetJoystickNames();
    // Only the first joystick in the list counts. With none connected the name is empty, and the
    // mapping is then kept under the bare kPrefsKey.
    return names.empty() ? std::string() : names.front();
}

// Writes the buttons, then the axis numbers, then the multipliers, each followed by a semicolon.
// ParsePrefs tells the entries apart by position alone, so the order here and there must stay the
// same. Multipliers are written as whole numbers, which fits the 1 and -1 the scans store.
std::string ZelkorInput::FormatPrefs(const Fields& m) {
    std::string out;
    out.reserve(3 * kCount * 4);
    for (int32_t v : m.joystickButtons) out += std::to_string(v) + ";";
    for (int32_t v : m.joystickAxis) out += std::to_string(v) + ";";
    for (float v : m.joystickAxisDir) out += std::to_string(Truncate(v)) + ";";
    return out;
}

// A piece's position selects its table and index: the first kCount pieces are buttons, the next
// kCount axis numbers, the rest multipliers. Parsing stops at the first piece that is not a
// number, and the entries from there on keep their values: "3;x;5" sets button entry 0 to 3 and
// changes nothing else.
void ZelkorInput::ParsePrefs(std::string_view text, Fields& m) {
    int part = 0;
    size_t pos = 0;
    while (part < 3 * kCount && pos <= text.size()) {
        // find returns npos when no semicolon is left; the minimum turns that into the end of the
        // text, so a last piece without a semicolon is still read.
        const size_t end = std::min(text.find(';', pos), text.size());
        const std::string_view piece = text.substr(pos, end - pos);
        const int group = part / kCount;
        const int index = part % kCount;
        bool ok = false;
        if (group == 0) {
            ok = ParseLenient(piece, m.joystickButtons[index]);
        } else if (group == 1) {
            ok = ParseLenient(piece, m.joystickAxis[index]);
        } else {
            ok = ParseLenient(piece, m.joystickAxisDir[index]);
        }
        if (!ok) return;
        ++part;
        if (end == text.size()) return;
        pos = end + 1;
    }
}

// True means that an entry exists for this joystick, not that all of it could be parsed. Values
// are laid over the current mapping, not over the defaults.
bool ZelkorInput::LoadJoystickPrefs() {
    engine::Runtime& rt = engine::Runtime::Current();
    const std::string key = kPrefsKey + currentJoystickName();
    if (!rt.Settings().HasKey(key)) return false;
    ParsePrefs(rt.Settings().GetString(key), State());
    return true;
}

void ZelkorInput::SaveJoystickPrefs() {
    engine::Runtime::Current().Settings().SetString(kPrefsKey + currentJoystickName(),
                                                    FormatPrefs(State()));
}

// Looks at the raw axes and takes the lowest-numbered one pushed past 0.5 either way; call it
// repeatedly while the user holds the stick. The multiplier goes back to 1. The result counts from
// 0, so axis 3 returns 2, and -1 means nothing was held.
int32_t ZelkorInput::ScanAndSetupAxis(Axis a) {
    const int32_t target = static_cast<int32_t>(a);
    if (!InRange(target)) return -1;
    engine::Input& in = In();
    for (int32_t n = 1; n <= kCount; ++n) {
        if (std::fabs(in.GetAxis(AxisName(n))) > 0.5f) {
            Fields& s = State();
            s.joystickAxis[target] = n;
            s.joystickAxisDir[target] = 1.0f;
            SaveJoystickPrefs();
            return n - 1;
        }
    }
    return -1;
}

// With `dirForward` the held direction reads positive afterwards: a raw -0.8 gets multiplier -1
// and reads 0.8. Without it the same push gets 1 and goes on reading -0.8.
int32_t ZelkorInput::ScanAndSetupAxisDir(Axis a, bool dirForward) {
    const int32_t target = static_cast<int32_t>(a);
    if (!InRange(target)) return -1;
    engine::Input& in = In();
    for (int32_t i = 0; i < kCount; ++i) {
        const float v = GetJoystickAxis(static_cast<Axis>(i));
        if (std::fabs(v) <= 0.5f) continue;
        // The new multiplier follows the raw axis that gets stored, so the captured direction
        // reads positive afterwards even when the axis scanned through carried a -1.
        const float raw = in.GetAxis(AxisName(i + 1));
        // The raw axis can be quiet although `v` is not, since entry i may be mapped to another
        // axis or have an engine axis added. The sign of `v` decides then.
        const float sign = std::fabs(raw) > 0.5f ? raw : v;
        Fields& s = State();
        s.joystickAxisDir[target] = ((sign > 0.0f) == dirForward) ? 1.0f : -1.0f;
        s.joystickAxis[target] = i + 1;
        SaveJoystickPrefs();
        return i;
    }
    return -1;
}

// Tests for a held key, not a fresh press, so a button still down from the previous capture is
// taken again. Button 0 is a valid result; only -1 means none.
int32_t ZelkorInput::ScanAndSetupButton(Button b) {
    const int32_t target = static_cast<int32_t>(b);
    if (!InRange(target)) return -1;
    engine::Input& in = In();
    for (int32_t n = 0; n < kCount; ++n) {
        if (in.GetKey(ButtonKey(n))) {
            State().joystickButtons[target] = n;
            SaveJoystickPrefs();
            return n;
        }
    }
    return -1;
}

namespace {

// The key of a button entry of the maker's controller; null for the axes.
const char* ZlkKey(ZelkorInput::ZlkJoystick j) {
    switch (j) {
        case ZelkorInput::ZlkJoystick::ButLeft:
            return "joystick button 0";
        case ZelkorInput::ZlkJoystick::ButRight:
            return "joystick button 3";
        case ZelkorInput::ZlkJoystick::ButUp:
            return "joystick button 2";
        case ZelkorInput::ZlkJoystick::ButDown:
            return "joystick button 3";  // the same key as ButRight on this controller
        case ZelkorInput::ZlkJoystick::ButPower:
            return "joystick button 10";
        default:
            return nullptr;
    }
}

}  // namespace

// The two axes are read negated. A button entry reads as 1 while held and 0 otherwise, so callers
// can treat both kinds alike.
float ZelkorInput::ZlkAxis(ZlkJoystick j) {
    engine::Input& in = In();
    if (j == ZlkJoystick::Vertical) return -in.GetAxis("Axis1");
    if (j == ZlkJoystick::Horizontal) return -in.GetAxis("Axis2");
    const char* key = ZlkKey(j);
    return key && in.GetKey(key) ? 1.0f : 0.0f;
}

bool ZelkorInput::ZlkButton(ZlkJoystick j) {
    const char* key = ZlkKey(j);
    return key && In().GetKey(key);
}

bool ZelkorInput::ZlkButtonDown(ZlkJoystick j) {
    const char* key = ZlkKey(j);
    return key && In().GetKeyDown(key);
}

bool ZelkorInput::ZlkButtonUp(ZlkJoystick j) {
    const char* key = ZlkKey(j);
    return key && In().GetKeyUp(key);
}

// Returns true only when this call created the setup screen; a screen that already exists and a
// failed creation both give false.
bool ZelkorInput::InitializeJoystickSetup() {
    Fields& s = State();
    if (s.joystickSetupGO) return false;
    engine::Runtime& rt = engine::Runtime::Current();
    engine::SceneObject* made = rt.GetResources().Instantiate(kSetupResource);
    JoystickSetup* setup = made ? made->GetComponent<JoystickSetup>() : nullptr;
    if (!setup) {
        rt.GetLog().Error(std::string("ZelkorInput: resource ") + kSetupResource +
                          " gives no JoystickSetup; no setup screen");
        // The object is removed again, so a resource without the expected component leaves nothing
        // behind in the scene.
        if (made) rt.Destroy(*made);
        return false;
    }
    s.joystickSetupGO = setup;
    // The mapping belongs to the run, not the scene: a setup begun just before a scene change
    // (the logo scene moves on after 7 s) goes on capturing in the next one.
    made->SetSurvivesLoads(true);
    auto* params = rt.FindObjectOfType<JoystickSetupParameters>();
    // The scene's parameters are optional. When they are absent or disabled, no controls are
    // passed on here and the screen still counts as created.
    if (params && params->Enabled()) {
        for (const ParametersField& f : params->controlsToSetup) {
            const int32_t c = static_cast<int32_t>(f.controlToSetup);
            // Axes and buttons share one number range: values above 99 are buttons, shifted down
            // by kFirstButtonControl, and the rest are axis indices. The direction check applies
            // to axes only.
            if (c > 99) {
                setup->SetControl(static_cast<Button>(c - kFirstButtonControl), f.description,
                                  f.picture);
            } else if (f.checkDirection == JoystickSetupParameters::CheckDirection::Disable) {
                setup->SetControl(static_cast<Axis>(c), f.description, f.picture);
            } else {
                // Of the remaining settings only CheckForward passes true; any other asks for the
                // opposite direction.
                setup->SetControl(
                    static_cast<Axis>(c),
                    f.checkDirection == JoystickSetupParameters::CheckDirection::CheckForward,
                    f.description, f.picture);
            }
        }
    }
    return true;
}

}  // namespace vr

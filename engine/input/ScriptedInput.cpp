/*
 * Plays scripted device state as an input source. Changes wait in a timeline keyed by frame
 * number; each Sample runs those that are due against one lasting state and hands out a copy, so
 * keys, axes and touches hold until a later change while typed text is delivered once. Scripts in
 * JSON are turned into the same kind of change as calls from code. Loading checks the complete
 * text first and queues changes only when all of it is valid.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"
#include "engine/input/Input.h"

namespace engine {

using nlohmann::json;

// A plain InputFrame reports no gyro; a scripted device has one unless the script says otherwise.
ScriptedInput::ScriptedInput() { state_.gyroPresent = true; }

void ScriptedInput::SetAxis(const std::string& name, float value) { state_.axes[name] = value; }

// Holds are not counted: pressing a key twice still needs only one release.
void ScriptedInput::SetKey(const std::string& name, bool held) {
    if (held)
        state_.keys.insert(name);
    else
        state_.keys.erase(name);
}

void ScriptedInput::SetMouseButton(int button, bool held) {
    // Other button numbers are ignored without a message.
    if (button >= 0 && button < InputFrame::kMouseButtons)
        state_.mouseButtons[static_cast<size_t>(button)] = held;
}

void ScriptedInput::SetMousePosition(glm::vec2 pixels) { state_.mousePosition = pixels; }

void ScriptedInput::SetTouch(int fingerId, glm::vec2 pixels) {
    for (RawTouch& t : state_.touches)
        if (t.fingerId == fingerId) {
            // Updating in place keeps the finger's position in the list. That order matters,
            // because Input lets the first finger still down lead the simulated mouse.
            t.position = pixels;
            return;
        }
    state_.touches.push_back({fingerId, pixels});
}

// Removing the finger is enough to end it: Input notices that the id is missing and reports the
// ended phase itself. An id that is not down changes nothing.
void ScriptedInput::ReleaseTouch(int fingerId) {
    auto& v = state_.touches;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [fingerId](const RawTouch& t) { return t.fingerId == fingerId; }),
            v.end());
}

void ScriptedInput::ReleaseAllTouches() { state_.touches.clear(); }

void ScriptedInput::SetJoystickNames(std::vector<std::string> names) {
    state_.joystickNames = std::move(names);
}

void ScriptedInput::SetAcceleration(glm::vec3 g) { state_.acceleration = g; }

void ScriptedInput::SetGyroPresent(bool present) { state_.gyroPresent = present; }

void ScriptedInput::SetCompass(float magneticHeading, float trueHeading, float headingAccuracy) {
    state_.magneticHeading = magneticHeading;
    state_.trueHeading = trueHeading;
    state_.headingAccuracy = headingAccuracy;
}

// Pieces typed before the same Sample are joined in call order.
void ScriptedInput::TypeText(const std::string& utf8) { state_.text += utf8; }

void ScriptedInput::At(int64_t frame, std::function<void(ScriptedInput&)> change) {
    // An empty function is dropped, since calling it in Sample would throw. Changes for the same
    // frame run in the order they were added.
    if (change) timeline_[frame].push_back(std::move(change));
}

void ScriptedInput::Tap(int64_t frame, glm::vec2 pixels, int fingerId) {
    // The values are captured by copy because the change runs long after this call has returned. A
    // tap at frame 10 puts the finger down in sample 10 and takes it away in 11. If both frames
    // have already passed, both changes run in one Sample and no touch is seen.
    At(frame, [=](ScriptedInput& s) { s.SetTouch(fingerId, pixels); });
    At(frame + 1, [=](ScriptedInput& s) { s.ReleaseTouch(fingerId); });
}

void ScriptedInput::Sample(const InputSampleContext& context, InputFrame& out) {
    // Entries for frames already passed (a script added late) apply now, in order.
    while (!timeline_.empty() && timeline_.begin()->first <= context.frame) {
        // The list is taken out and its entry erased before anything runs, because a change may
        // call At. Adding to the same frame then creates a new entry, which this loop still picks
        // up, rather than growing the vector being walked.
        auto changes = std::move(timeline_.begin()->second);
        timeline_.erase(timeline_.begin());
        for (auto& change : changes) change(*this);
    }
    // The copy has to come before the clear, or the typed text would be lost.
    out = state_;
    state_.text.clear();
}

namespace {

// Reads one entry into changes; on a fault returns false with the field named in `error`.
bool Number(const json& j, float& out) {
    // Strings and booleans are refused rather than converted, and `out` is written only on
    // success.
    if (!j.is_number()) return false;
    double v = j.get<double>();
    if (!std::isfinite(v)) return false;
    out = static_cast<float>(v);
    return true;
}

// When the second number is bad, `out.x` has already been set, so the value is usable only if the
// result is true.
bool Vec2(const json& j, glm::vec2& out) {
    return j.is_array() && j.size() == 2 && Number(j[0], out.x) && Number(j[1], out.y);
}

bool Vec3(const json& j, glm::vec3& out) {
    return j.is_array() && j.size() == 3 && Number(j[0], out.x) && Number(j[1], out.y) &&
           Number(j[2], out.z);
}

using Change = std::function<void(ScriptedInput&)>;

// Checks the fields of one entry and appends a change for each setting, without touching any input
// state. The JSON object iterates its keys in sorted order, so changes follow the field names and
// not the order in the script. On failure `changes` may already hold some of them, and the caller
// must discard it.
Status ReadEntry(const json& e, std::vector<Change>& changes) {
    for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& field = it.key();
        const json& v = it.value();
        // The frame number is the caller's business: LoadJson has read it already, and CheckEntry
        // refuses it.
        if (field == "frame") continue;
        if (field == "axes") {
            if (!v.is_object()) return Status::Failure("\"axes\" is not an object");
            for (auto a = v.begin(); a != v.end(); ++a) {
                float value = 0;
                int n = 0;
                std::string name = a.key();
                // Only digits may follow "Axis", so a sign or a space is refused before parsing. A
                // number that does not parse, for instance one too large for an int, becomes 0 and
                // fails the range test below.
                bool joystickAxis = name.size() > 4 && name.compare(0, 4, "Axis") == 0 &&
                                    name.find_first_not_of("0123456789", 4) == std::string::npos;
                if (joystickAxis) n = NumberText::Parse<int>(name.substr(4)).ValueOr(0);
                if (!joystickAxis || n < 1 || n > Input::kJoystickAxes)
                    return Status::Failure("axis \"" + name + "\" is not one of Axis1..Axis20");
                // Values out of range are an error here, whereas Input would clamp them: 1.5
                // rejects the script instead of being read as 1.
                if (!Number(a.value(), value) || value < -1.0f || value > 1.0f)
                    return Status::Failure("axis \"" + name + "\" needs a number in [-1, 1]");
                // Name and value are copied into the change, as the parsed document is gone by the
                // time it runs.
                changes.push_back([name, value](ScriptedInput& s) { s.SetAxis(name, value); });
            }
        } else if (field == "keys") {
            if (!v.is_object()) return Status::Failure("\"keys\" is not an object");
            for (auto k = v.begin(); k != v.end(); ++k) {
                std::string name = k.key();
                // Input's own name check is used, so a misspelt key is caught at load time rather
                // than by a warning during the run.
                if (!Input::IsKnownKey(name))
                    return Status::Failure("unknown key \"" + name + "\"");
                if (!k.value().is_boolean())
                    return Status::Failure("key \"" + name + "\" needs true or false");
                bool held = k.value().get<bool>();
                changes.push_back([name, held](ScriptedInput& s) { s.SetKey(name, held); });
            }
        } else if (field == "mouse") {
            if (!v.is_object()) return Status::Failure("\"mouse\" is not an object");
            if (v.contains("position")) {
                glm::vec2 p;
                if (!Vec2(v["position"], p))
                    return Status::Failure("mouse \"position\" needs [x, y]");
                changes.push_back([p](ScriptedInput& s) { s.SetMousePosition(p); });
            }
            if (v.contains("buttons")) {
                const json& b = v["buttons"];
                if (!b.is_object()) return Status::Failure("mouse \"buttons\" is not an object");
                for (auto k = b.begin(); k != b.end(); ++k) {
                    const std::string& id = k.key();
                    if (id != "0" && id != "1" && id != "2")
                        return Status::Failure("mouse button \"" + id + "\" is not 0, 1 or 2");
                    if (!k.value().is_boolean())
                        return Status::Failure("mouse button \"" + id + "\" needs true or false");
                    // The test above leaves only the one-character names, so this yields 0, 1 or
                    // 2.
                    int button = id[0] - '0';
                    bool held = k.value().get<bool>();
                    changes.push_back(
                        [button, held](ScriptedInput& s) { s.SetMouseButton(button, held); });
                }
            }
        } else if (field == "touches") {
            if (!v.is_array()) return Status::Failure("\"touches\" is not a list");
            std::vector<RawTouch> touches;
            for (const json& t : v) {
                RawTouch raw;
                if (!t.is_object() || !t.contains("position") || !Vec2(t["position"], raw.position))
                    return Status::Failure("a touch needs \"position\": [x, y]");
                if (t.contains("id")) {
                    if (!t["id"].is_number_integer())
                        return Status::Failure("touch \"id\" is not a whole number");
                    raw.fingerId = t["id"].get<int>();
                } else {
                    // Without an id a touch takes its index in the list: two such touches become
                    // fingers 0 and 1. Keeping the same order in later entries keeps the same
                    // fingers.
                    raw.fingerId = static_cast<int>(touches.size());
                }
                touches.push_back(raw);
            }
            // The list replaces all touches, so a finger left out is lifted and an empty list
            // lifts every one. Clearing and setting happen within one Sample, so a finger that
            // stays in the list shows to Input as moved or stationary, not as ended.
            changes.push_back([touches](ScriptedInput& s) {
                s.ReleaseAllTouches();
                for (const RawTouch& t : touches) s.SetTouch(t.fingerId, t.position);
            });
        } else if (field == "tap") {
            // Handled by the caller: it needs the next frame.
            glm::vec2 p;
            if (!Vec2(v, p)) return Status::Failure("\"tap\" needs [x, y]");
        } else if (field == "compass") {
            if (!v.is_object()) return Status::Failure("\"compass\" is not an object");
            float m = 0, t = 0, acc = 0;
            // The order of these reads matters: the true heading defaults to the magnetic one just
            // read. A magneticHeading of 90 alone gives 90, 90 and accuracy 0.
            if (!Number(v.value("magneticHeading", json(0.0)), m) ||
                !Number(v.value("trueHeading", json(m)), t) ||
                !Number(v.value("headingAccuracy", json(0.0)), acc))
                return Status::Failure("compass headings need numbers");
            changes.push_back([m, t, acc](ScriptedInput& s) { s.SetCompass(m, t, acc); });
        } else if (field == "acceleration") {
            glm::vec3 a;
            if (!Vec3(v, a)) return Status::Failure("\"acceleration\" needs [x, y, z]");
            changes.push_back([a](ScriptedInput& s) { s.SetAcceleration(a); });
        } else if (field == "gyroPresent") {
            if (!v.is_boolean()) return Status::Failure("\"gyroPresent\" needs true or false");
            bool present = v.get<bool>();
            changes.push_back([present](ScriptedInput& s) { s.SetGyroPresent(present); });
        } else if (field == "joysticks") {
            if (!v.is_array()) return Status::Failure("\"joysticks\" is not a list of names");
            std::vector<std::string> names;
            for (const json& n : v) {
                if (!n.is_string()) return Status::Failure("\"joysticks\" is not a list of names");
                names.push_back(n.get<std::string>());
            }
            changes.push_back([names](ScriptedInput& s) { s.SetJoystickNames(names); });
        } else if (field == "text") {
            if (!v.is_string()) return Status::Failure("\"text\" is not a string");
            std::string text = v.get<std::string>();
            changes.push_back([text](ScriptedInput& s) { s.TypeText(text); });
        } else {
            // Unknown names fail the entry, so a misspelt field does not pass unnoticed.
            return Status::Failure("unknown field \"" + field + "\"");
        }
    }
    return {};
}

}  // namespace

bool ScriptedInput::LoadJson(std::string_view text, Log& log, std::string_view sourceName) {
    auto fail = [&](const std::string& what) {
        log.Error("Input script '" + std::string(sourceName) + "': " + what +
                  "; nothing of it is used");
        return false;
    };
    // The last argument turns off exceptions; bad text yields a discarded value instead, tested
    // next.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return fail("not valid JSON");
    if (!doc.is_object() || !doc.contains("frames") || !doc["frames"].is_array())
        return fail("needs an object with a \"frames\" list");
    // Changes are collected here and not queued yet, so a fault in a late entry leaves the
    // timeline as it was.
    std::vector<std::pair<int64_t, std::vector<Change>>> entries;
    size_t index = 0;
    for (const json& e : doc["frames"]) {
        // Entries are counted from 0 in messages, so "entry 0" is the first in the list.
        std::string where = "entry " + std::to_string(index++);
        if (!e.is_object()) return fail(where + " is not an object");
        if (!e.contains("frame") || !e["frame"].is_number_integer() ||
            e["frame"].get<int64_t>() < 1)
            return fail(where + ": \"frame\" needs a whole number from 1");
        int64_t frame = e["frame"].get<int64_t>();
        std::vector<Change> changes;
        if (Status read = ReadEntry(e, changes); !read)
            return fail(where + " (frame " + std::to_string(frame) + "): " + read.Error());
        entries.emplace_back(frame, std::move(changes));
        if (e.contains("tap")) {
            glm::vec2 p;
            // The result can be ignored, because ReadEntry has already accepted this value.
            Vec2(e["tap"], p);
            std::vector<Change> down{[p](ScriptedInput& s) { s.SetTouch(0, p); }};
            std::vector<Change> up{[](ScriptedInput& s) { s.ReleaseTouch(0); }};
            // Added after the entry's own changes, so the tap is applied on top of any "touches"
            // in the same entry. It uses finger 0 and releases it one frame later, before the
            // changes of entries for that frame that stand further down the list.
            entries.emplace_back(frame, std::move(down));
            entries.emplace_back(frame + 1, std::move(up));
        }
    }
    // At appends, so loading a second script adds to what is already queued.
    for (auto& [frame, changes] : entries)
        for (auto& change : changes) At(frame, std::move(change));
    return true;
}

// Runs the same checks as loading but throws the changes away. Text that is not valid JSON gives a
// discarded value, which is not an object either and so gets the same message.
Status ScriptedInput::CheckEntry(std::string_view entry) {
    const json e = json::parse(entry, nullptr, false);
    if (!e.is_object()) return Status::Failure("is not an object");
    // ReadEntry would skip this field silently, so it has to be refused here.
    if (e.contains("frame")) return Status::Failure("unknown field \"frame\"");
    std::vector<Change> changes;
    return ReadEntry(e, changes);
}

std::shared_ptr<ScriptedInput> ScriptedInput::LoadFile(const std::string& path, Log& log) {
    // Binary mode passes the bytes on without line-end conversion.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log.Error("Input script '" + path + "': cannot be read");
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto script = std::make_shared<ScriptedInput>();
    // LoadJson has logged the reason by now, so the caller only needs to test for null.
    if (!script->LoadJson(text.str(), log, path)) return nullptr;
    return script;
}

}  // namespace engine

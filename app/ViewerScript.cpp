/*
 * Turns JSON text into an ordered list of steps, refusing the whole script at the first mistake
 * found, with a message that names the script and, where one is at fault, the step. Load reads a
 * file and passes its text to Parse. For each step, Parse first settles whether it counts in
 * seconds or in frames, then reads the other fields, and it sorts once all steps are in. Handing
 * out due steps relies on that sort, since it stops at the first step not yet due.
 */
#include "app/ViewerScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/JsonFile.h"
#include "engine/input/ScriptedInput.h"

namespace app {

namespace {

using engine::Status;

// Checks type and range before each value is stored. On a failure `out` may be partly filled,
// which does no harm because Parse then drops the whole script.
Status ReadRecorded(const nlohmann::json& r, const std::string& name, ViewerScript::Recorded& out) {
    const std::string where = name + ": \"recorded\"";
    if (!r.is_object()) return Status::Failure(where + " is not an object");
    for (auto it = r.begin(); it != r.end(); ++it) {
        const std::string& k = it.key();
        const auto bad = [&](const char* what) {
            return Status::Failure(where + ": \"" + k + "\" must be " + what);
        };
        if (k == "seed") {
            // Read as 64 bits before the comparison, so 4294967296 is refused here instead of
            // wrapping to seed 0 in the 32-bit read below.
            if (!it->is_number_unsigned() || it->get<uint64_t>() > 0xffffffffu)
                return bad("a whole number, 0 or more");
            out.seed = it->get<unsigned>();
        } else if (k == "fixedStep") {
            if (!it->is_number() || !(it->get<double>() > 0) || it->get<double>() > 1)
                return bad("a step of seconds, at most 1");
            out.fixedStep = it->get<double>();
        } else if (k == "width" || k == "height") {
            if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > 16384)
                return bad("a size in pixels");
            (k == "width" ? out.width : out.height) = it->get<int>();
        } else if (k == "noGyro") {
            if (!it->is_boolean()) return bad("true or false");
            out.noGyro = it->get<bool>();
        } else if (k == "language") {
            if (!it->is_string()) return bad("a language name");
            out.language = it->get<std::string>();
        } else {
            return Status::Failure(where + ": unknown field \"" + k + "\"");
        }
    }
    return {};
}

}  // namespace

engine::Result<ViewerScript> ViewerScript::Parse(const std::string& text, const std::string& name) {
    const auto parsed = JsonFile::Parse(text, name);
    if (!parsed) return parsed.AsStatus();
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object())
        return Status::Failure(name + ": is not a JSON object (a script is {\"steps\": [...]})");
    auto steps = doc.find("steps");
    if (steps == doc.end() || !steps->is_array())
        return Status::Failure(name + ": has no \"steps\" array");
    ViewerScript script;
    for (size_t i = 0; i < steps->size(); ++i) {
        const auto& s = (*steps)[i];
        const std::string where = name + ": step " + std::to_string(i);
        if (!s.is_object()) return Status::Failure(where + " is not an object");
        Step step;
        auto at = s.find("at");
        auto frame = s.find("frame");
        if (frame != s.end()) {
            if (!frame->is_number_integer() || frame->get<int64_t>() < 1)
                return Status::Failure(where + ": \"frame\" must be a frame number, 1 or more");
            if (at != s.end())
                return Status::Failure(where + ": has both \"at\" and \"frame\"; give one");
            step.frame = frame->get<int64_t>();
            // The time beside a frame is only checked, not kept; the frame number alone decides
            // when the step is due.
            if (auto t = s.find("time"); t != s.end() && !t->is_number())
                return Status::Failure(where + ": \"time\" must be a number of seconds");
        } else if (at == s.end() || !at->is_number() || !std::isfinite(at->get<double>()) ||
                   at->get<double>() < 0) {
            return Status::Failure(where + ": \"at\" must be a time in seconds, 0 or more");
        } else {
            step.at = at->get<double>();
        }
        // The first step sets the unit and each later one must match it. The sort below depends on
        // this, as it picks the field to compare by looking at one step of the pair.
        if (i > 0 && (step.frame > 0) != (script.steps_.front().frame > 0))
            return Status::Failure(
                where + ": a script counts in seconds (\"at\") or in frames (\"frame\"), " +
                "not both");
        // Set by each field other than the timing ones, so a step holding just "at", or "frame"
        // and "time", is refused as doing nothing.
        bool any = false;
        for (auto it = s.begin(); it != s.end(); ++it) {
            const std::string& k = it.key();
            // In a script timed in seconds "time" is not skipped, so it ends up as an unknown
            // field below.
            if (k == "at" || k == "frame" || (k == "time" && step.frame > 0)) continue;
            if (k == "yaw" || k == "pitch") {
                if (!it->is_number() || !std::isfinite(it->get<double>()))
                    return Status::Failure(where + ": \"" + k + "\" must be a number of degrees");
                (k == "yaw" ? step.yaw : step.pitch) = it->get<float>();
            } else if (k == "lookAt" || k == "key" || k == "press" || k == "into" || k == "when" ||
                       k == "whenGone") {
                // Empty names are refused because an empty string in Step is how a field that was
                // not given looks.
                if (!it->is_string() || it->get<std::string>().empty())
                    return Status::Failure(where + ": \"" + k + "\" must be a name");
                (k == "lookAt"     ? step.lookAt
                 : k == "key"      ? step.key
                 : k == "press"    ? step.press
                 : k == "when"     ? step.when
                 : k == "whenGone" ? step.whenGone
                                   : step.into) = it->get<std::string>();
            } else if (k == "autopilot") {
                if (!it->is_boolean())
                    return Status::Failure(where + ": \"autopilot\" must be true or false");
                step.autopilot = it->get<bool>();
            } else if (k == "tapAt") {
                // The size is tested before the elements, and both ends of the range count: [0.5,
                // 0.9] and [1, 1] pass, while [0.5, 1.2] and [0.5] fail.
                const bool point = it->is_array() && it->size() == 2 &&
                                   std::all_of(it->begin(), it->end(), [](const auto& v) {
                                       return v.is_number() && v.template get<double>() >= 0 &&
                                              v.template get<double>() <= 1;
                                   });
                if (!point)
                    return Status::Failure(where +
                                           ": \"tapAt\" must be [x, y], fractions of the screen");
                step.tapAt = std::array<float, 2>{(*it)[0].get<float>(), (*it)[1].get<float>()};
            } else if (k == "type") {
                // Unlike the names above, an empty text is accepted here; the "into" beside it
                // still shows that the step types something.
                if (!it->is_string()) return Status::Failure(where + ": \"type\" must be text");
                step.typeText = it->get<std::string>();
            } else if (k == "input") {
                // The engine's own input script check decides what is valid, so a bad entry fails
                // at load and not in the middle of a run. The entry is then kept as JSON text.
                if (Status checked = engine::ScriptedInput::CheckEntry(it->dump()); !checked)
                    return Status::Failure(where + ": \"input\" " + checked.Error());
                step.input = it->dump();
            } else if (k == "reply") {
                // 0 is the field's default and means no reply, so request numbers have to start at
                // 1.
                if (!it->is_number_unsigned() || it->get<uint64_t>() == 0)
                    return Status::Failure(where +
                                           ": \"reply\" must be a request number, 1 or more");
                step.reply = it->get<uint64_t>();
            } else if (k == "recentre") {
                if (!it->is_boolean())
                    return Status::Failure(where + ": \"recentre\" must be true or false");
                step.recentre = it->get<bool>();
            } else if (k == "tap") {
                if (!it->is_boolean())
                    return Status::Failure(where + ": \"tap\" must be true or false");
                step.tap = it->get<bool>();
            } else {
                return Status::Failure(where + ": unknown field \"" + k + "\"");
            }
            any = true;
        }
        if (!any) return Status::Failure(where + " does nothing");
        // Tests for the presence of the keys and not for their values, because an empty "type"
        // leaves typeText looking as if it had not been given.
        if (s.contains("type") != s.contains("into"))
            return Status::Failure(where + ": \"type\" and \"into\" go together");
        script.steps_.push_back(std::move(step));
    }
    // The sort must be stable: steps at 2, 0.5 and 2 seconds become 0.5, then the two at 2 in file
    // order. A recorded session often has several steps for one frame, such as a head turn and an
    // input change, and they keep the order they were written in.
    std::stable_sort(script.steps_.begin(), script.steps_.end(), [](const Step& a, const Step& b) {
        return a.frame > 0 ? a.frame < b.frame : a.at < b.at;
    });
    if (auto r = doc.find("recorded"); r != doc.end()) {
        // The settings object is created before it is read, so an empty "recorded" still counts as
        // present, with no setting given.
        if (Status read = ReadRecorded(*r, name, script.recorded_.emplace()); !read) return read;
    }
    return script;
}

// The path doubles as the script's name, so errors from Parse point at the file.
engine::Result<ViewerScript> ViewerScript::Load(const std::string& path) {
    std::string text;
    if (auto read = JsonFile::Read(path, "the viewer script", &text); !read) return read.AsStatus();
    return Parse(text, path);
}

}  // namespace app

/*
 * Compares each sampled input frame with the one before and appends only the differences to a JSON
 * script, beside head turns, re-centrings and service replies. The file grows in three parts: Open
 * writes the settings and leaves the steps array open, Write appends one step per event, and Close
 * supplies the brackets that complete the JSON. BeginFrame has to run before the other calls of a
 * frame, because they take their frame number or shown time from what it stored.
 */
#include "app/SessionRecorder.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

namespace app {

using engine::Status;
using nlohmann::json;

namespace {

json Point(glm::vec2 p) { return json::array({p.x, p.y}); }

// What changed from one frame's raw input to the next, as an input script entry; null when
// nothing did.
json Change(const engine::InputFrame& was, const engine::InputFrame& now) {
    json e = json::object();
    json keys = json::object();
    for (const auto& k : now.keys)
        if (!was.keys.count(k)) keys[k] = true;
    // A release is written as false, so a key held for many frames appears twice in all: once
    // going down, once coming up.
    for (const auto& k : was.keys)
        if (!now.keys.count(k)) keys[k] = false;
    if (!keys.empty()) e["keys"] = keys;
    json mouse = json::object();
    if (now.mousePosition != was.mousePosition) mouse["position"] = Point(now.mousePosition);
    for (size_t b = 0; b < now.mouseButtons.size(); ++b)
        if (now.mouseButtons[b] != was.mouseButtons[b])
            mouse["buttons"][std::to_string(b)] = now.mouseButtons[b];
    if (!mouse.empty()) e["mouse"] = mouse;
    // Fingers are compared in list order, and any difference writes the whole list again. When the
    // last finger lifts, that list is empty, which is how the release gets into the script.
    const auto sameTouches = [&] {
        if (now.touches.size() != was.touches.size()) return false;
        for (size_t i = 0; i < now.touches.size(); ++i)
            if (now.touches[i].fingerId != was.touches[i].fingerId ||
                now.touches[i].position != was.touches[i].position)
                return false;
        return true;
    };
    if (!sameTouches()) {
        json touches = json::array();
        for (const auto& t : now.touches)
            touches.push_back({{"id", t.fingerId}, {"position", Point(t.position)}});
        e["touches"] = touches;
    }
    json axes = json::object();
    for (const auto& [name, value] : now.axes) {
        auto it = was.axes.find(name);
        if (it == was.axes.end() || it->second != value) axes[name] = value;
    }
    // An axis that is no longer reported gets an explicit zero, or a replay would keep its last
    // value; one that already stood at zero needs no entry.
    for (const auto& [name, value] : was.axes)
        if (!now.axes.count(name) && value != 0.0f) axes[name] = 0.0f;
    if (!axes.empty()) e["axes"] = axes;
    if (now.joystickNames != was.joystickNames) e["joysticks"] = now.joystickNames;
    // Text is what was typed in this one frame, so it is not compared with the last: "a" typed in
    // two frames running must be written twice.
    if (!now.text.empty()) e["text"] = now.text;
    return e.empty() ? json() : e;
}

}  // namespace

SessionRecorder::SessionRecorder(std::shared_ptr<engine::InputSource> inner, std::string path,
                                 ViewerScript::Recorded settings)
    : inner_(std::move(inner)), path_(std::move(path)), settings_(std::move(settings)) {}

SessionRecorder::~SessionRecorder() { (void)Close(); }  // the player closes it and says how it went

Status SessionRecorder::Open() {
    out_.open(path_, std::ios::binary | std::ios::trunc);
    if (!out_)
        return Status::Failure("--record: cannot write " + path_ + ": " + std::strerror(errno));
    json recorded = json::object();
    if (settings_.seed) recorded["seed"] = *settings_.seed;
    if (settings_.fixedStep) recorded["fixedStep"] = *settings_.fixedStep;
    if (settings_.width) recorded["width"] = *settings_.width;
    if (settings_.height) recorded["height"] = *settings_.height;
    if (settings_.noGyro) recorded["noGyro"] = *settings_.noGyro;
    if (settings_.language) recorded["language"] = *settings_.language;
    out_ << "{\"recorded\": " << recorded.dump() << ",\n \"steps\": [";
    out_.flush();
    if (!out_) return Status::Failure("--record: cannot write " + path_);
    return {};
}

// Takes the step's members as ready JSON text without braces. In frame 12 at 0.2 s, Recentre gives
// {"frame": 12, "time": 0.2000, "recentre": true}.
void SessionRecorder::Write(int64_t frame, const std::string& body) {
    if (!out_.is_open() || closed_) return;
    char head[96];
    std::snprintf(head, sizeof head, "{\"frame\": %lld, \"time\": %.4f, ",
                  static_cast<long long>(frame), shownTime_);
    // The comma goes before each step but the first, so Close can end the array at any point
    // without a trailing comma.
    out_ << (steps_ == 0 ? "\n  " : ",\n  ") << head << body << "}";
    ++steps_;
    // Now and then the steps so far reach the disk, in case the session ends badly.
    if (steps_ % 64 == 0) out_.flush();
}

void SessionRecorder::Sample(const engine::InputSampleContext& context, engine::InputFrame& out) {
    if (inner_) inner_->Sample(context, out);
    const json change = Change(last_, out);
    if (!change.is_null()) Write(context.frame, "\"input\": " + change.dump());
    // Kept even when nothing was written, so the next call compares with the frame directly before
    // it.
    last_ = out;
}

void SessionRecorder::BeginFrame(int64_t frame, double shownTime) {
    frame_ = frame;
    shownTime_ = shownTime;
}

void SessionRecorder::Head(float yaw, float pitch) {
    if (headKnown_ && yaw == yaw_ && pitch == pitch_) return;
    // The replay starts looking straight ahead, as the window does.
    if (!headKnown_ && yaw == 0.0f && pitch == 0.0f) {
        // yaw_ and pitch_ already hold 0 from their initialisers, so the next call compares with
        // the right angles.
        headKnown_ = true;
        return;
    }
    headKnown_ = true;
    yaw_ = yaw;
    pitch_ = pitch;
    Write(frame_, "\"yaw\": " + json(yaw).dump() + ", \"pitch\": " + json(pitch).dump());
}

void SessionRecorder::Recentre() { Write(frame_, "\"recentre\": true"); }

void SessionRecorder::Reply(uint64_t id) { Write(frame_, "\"reply\": " + std::to_string(id)); }

// Harmless to repeat: the destructor calls it again after the player has, and the second call
// returns success without touching the file.
Status SessionRecorder::Close() {
    if (closed_ || !out_.is_open()) return {};
    closed_ = true;
    out_ << "\n]}\n";
    out_.close();
    // Closing pushes out the last buffered bytes, and the stream keeps an earlier write error, so
    // this one test covers the whole session.
    if (!out_) return Status::Failure("--record: " + path_ + " was not written whole");
    return {};
}

}  // namespace app

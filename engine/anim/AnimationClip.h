#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/CallArg.h"
#include "engine/core/Result.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class AssetStore;
class TypeRegistry;

enum class ClipWrap { kOnce, kLoop };

// One animated value: a field of a component on the object at `path` below the player's
// object ("" is the player's own object).
struct ClipCurve {
    enum class Interp {
        kLinear,    // floats and vectors
        kSlerp,     // rotations keyed as quaternions [x, y, z, w]
        kEuler,     // rotations keyed as euler degrees, blended per angle (spins past 180)
        kConstant,  // bools and whole numbers hold until the next key
    };

    std::string path;
    std::string component;  // registered type name
    std::string field;
    FieldKind kind = FieldKind::Float;
    Interp interp = Interp::kLinear;
    int width = 1;              // floats per key
    std::vector<float> times;   // non-decreasing
    std::vector<float> values;  // `width` floats per key

    size_t KeyCount() const { return times.size(); }
    // The value at time t; before the first key the first value, after the last the last.
    FieldValue Sample(float t) const;
    // Same, into floats (`width` of them; a rotation gives the quaternion x, y, z, w).
    void SampleFloats(float t, float* out) const;
    // Sampled floats as a field value of the curve's kind.
    static FieldValue ToValue(FieldKind kind, const float* v);
};

// A call by name at a moment of the clip, on the components of the player's object.
struct ClipEvent {
    float time = 0.0f;
    std::string method;
    CallArg arg;
};

// Curves and events over a length of time, from JSON:
//   {"name": "wings", "length": 2, "wrap": "once" | "loop",
//    "curves": [{"path": "Body/Wing", "component": "Transform", "field": "localPosition",
//                "keys": [[0, 0, 0, 0], [1, 0, 2, 0]]}],
//    "events": [{"time": 1.5, "method": "EndPart", "arg": 3}]}
// Without a name the clip is named after its file. Rotations take quaternion keys
// [t, x, y, z, w] or euler keys [t, x, y, z] (or "euler": true on the curve).
class AnimationClip {
  public:
    AnimationClip() = default;
    AnimationClip(std::string name, float length, ClipWrap wrap)
        : name_(std::move(name)), length_(length), wrap_(wrap) {}

    // Checks every curve against the registered component types; a failure says what is wrong.
    static Result<std::shared_ptr<AnimationClip>> FromJson(const nlohmann::json& j,
                                                           const TypeRegistry& types,
                                                           const std::string& defaultName);
    static Result<std::shared_ptr<AnimationClip>> Parse(const std::string& text,
                                                        const TypeRegistry& types,
                                                        const std::string& defaultName);
    // The asset loader: a path under the assets folder.
    static Result<std::shared_ptr<AnimationClip>> Load(AssetStore& store, const std::string& path);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    float Length() const { return length_; }
    ClipWrap Wrap() const { return wrap_; }
    const std::vector<ClipCurve>& Curves() const { return curves_; }
    const std::vector<ClipEvent>& Events() const { return events_; }  // in time order

    void AddCurve(ClipCurve curve) { curves_.push_back(std::move(curve)); }
    // Keeps the events in time order (equal times in the order added).
    void AddEvent(ClipEvent event);

  private:
    std::string name_;
    float length_ = 0.0f;
    ClipWrap wrap_ = ClipWrap::kOnce;
    std::vector<ClipCurve> curves_;
    std::vector<ClipEvent> events_;
};

}  // namespace engine

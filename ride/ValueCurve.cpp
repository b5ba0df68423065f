/*
 * Evaluates a piecewise linear curve and builds one from JSON. Evaluate relies on keys in time
 * order, which FromJson enforces.
 */
#include "ride/ValueCurve.h"

#include <cmath>

namespace ride {

float ValueCurve::Evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& b = keys[i];
        // Finds the first key at or after t. For keys [0, 0], [2, 4], [4, 0] and t = 3 that is the
        // third, giving 4 + (0 - 4) * 0.5 = 2.
        if (t > b.time) continue;
        const Key& a = keys[i - 1];
        const float span = b.time - a.time;
        if (span <= 0.0f) return b.value;
        return a.value + (b.value - a.value) * ((t - a.time) / span);
    }
    return keys.back().value;
}

engine::Result<ValueCurve> ValueCurve::FromJson(const nlohmann::json& j) {
    if (!j.is_array()) return engine::Status::Failure("expected a list of [t, v] keys");
    ValueCurve made;
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& k = j[i];
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
            return engine::Status::Failure("key " + std::to_string(i) + ": expected [t, v]");
        Key key{k[0].get<float>(), k[1].get<float>()};
        // Tested after narrowing, because a number such as 1e300 is finite as a double but does
        // not fit a float.
        if (!std::isfinite(key.time) || !std::isfinite(key.value))
            return engine::Status::Failure("key " + std::to_string(i) + ": not a finite number");
        // Equal times pass and form a step in the curve.
        if (!made.keys.empty() && key.time < made.keys.back().time)
            return engine::Status::Failure("key " + std::to_string(i) +
                                           ": times must not decrease");
        made.keys.push_back(key);
    }
    return made;
}

}  // namespace ride

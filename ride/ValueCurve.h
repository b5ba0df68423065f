#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/FieldTraits.h"

namespace ride {

// An editable curve: value by parameter, linear between keys, held flat beyond the ends.
// Scene data: [[t, v], ...] with t non-decreasing.
class ValueCurve {
  public:
    struct Key {
        float time = 0.0f;
        float value = 0.0f;
    };
    std::vector<Key> keys;

    float Evaluate(float t) const;
    // A failure with a message on anything but a list of [t, v] pairs in time order.
    static engine::Result<ValueCurve> FromJson(const nlohmann::json& j);
};

}  // namespace ride

namespace engine {

template <>
struct FieldTraits<ride::ValueCurve> : OpaqueFieldTraits {
    static Status FromJson(ride::ValueCurve& f, const nlohmann::json& j, LoadContext&) {
        Result<ride::ValueCurve> read = ride::ValueCurve::FromJson(j);
        if (!read) return read.AsStatus();
        f = read.TakeValue();
        return {};
    }
};

}  // namespace engine

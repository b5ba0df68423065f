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
    // False with a message on anything but a list of [t, v] pairs in time order.
    static bool FromJson(const nlohmann::json& j, ValueCurve& out, std::string& error);
};

}  // namespace ride

namespace engine {

template <>
struct FieldTraits<ride::ValueCurve> : OpaqueFieldTraits {
    static bool FromJson(ride::ValueCurve& f, const nlohmann::json& j, LoadContext&,
                         std::string& e) {
        return ride::ValueCurve::FromJson(j, f, e);
    }
};

}  // namespace engine

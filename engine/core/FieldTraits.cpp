#include "engine/core/FieldTraits.h"

#include <cmath>

namespace engine {

bool ReadJsonFloat(const nlohmann::json& j, float& out, std::string& error) {
    if (!j.is_number()) {
        error = "expected a number";
        return false;
    }
    double d = j.get<double>();
    if (!std::isfinite(d)) {
        error = "expected a finite number";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool ReadJsonFloats(const nlohmann::json& j, float* out, int minCount, int maxCount,
                    std::string& error) {
    if (!j.is_array() || static_cast<int>(j.size()) < minCount ||
        static_cast<int>(j.size()) > maxCount) {
        error = minCount == maxCount
                    ? "expected an array of " + std::to_string(minCount) + " numbers"
                    : "expected an array of " + std::to_string(minCount) + " to " +
                          std::to_string(maxCount) + " numbers";
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i)
        if (!ReadJsonFloat(j[i], out[i], error)) return false;
    return true;
}

bool ReadJsonQuat(const nlohmann::json& j, Quat& out, std::string& error) {
    if (j.is_object() && j.contains("euler")) {
        float e[3];
        if (!ReadJsonFloats(j["euler"], e, 3, 3, error)) return false;
        out = Math::FromEuler(Vec3(e[0], e[1], e[2]));
        return true;
    }
    float q[4];
    if (!ReadJsonFloats(j, q, 4, 4, error)) {
        error = "expected [x, y, z, w] or {\"euler\": [x, y, z]}";
        return false;
    }
    out = Math::NormalizeSafe(Math::MakeQuat(q[0], q[1], q[2], q[3]));
    return true;
}

bool FieldTraits<LayerMask>::FromJson(LayerMask& f, const nlohmann::json& j, LoadContext&,
                                      std::string& e) {
    if (j.is_number_integer()) {
        f.value = static_cast<uint32_t>(j.get<int64_t>());
        return true;
    }
    if (j.is_array()) {
        uint32_t v = 0;
        for (const auto& layer : j) {
            if (!layer.is_number_integer() || layer.get<int>() < 0 || layer.get<int>() > 31) {
                e = "layer numbers must be 0..31";
                return false;
            }
            v |= 1u << layer.get<int>();
        }
        f.value = v;
        return true;
    }
    e = "expected a mask number or a list of layers";
    return false;
}

}  // namespace engine

/*
 * Reads numbers, rotations and layer masks from scene JSON for the field traits. The array reader
 * builds on the single number reader, and the rotation reader on the array reader, so an error
 * from the lowest step can travel up as a Status.
 */
#include "engine/core/FieldTraits.h"

#include <cmath>

namespace engine {

Result<float> ReadJsonFloat(const nlohmann::json& j) {
    if (!j.is_number()) return Status::Failure("expected a number");
    double d = j.get<double>();
    if (!std::isfinite(d)) return Status::Failure("expected a finite number");
    return static_cast<float>(d);
}

Status ReadJsonFloats(const nlohmann::json& j, float* out, int minCount, int maxCount) {
    if (!j.is_array() || static_cast<int>(j.size()) < minCount ||
        static_cast<int>(j.size()) > maxCount) {
        return Status::Failure(minCount == maxCount
                                   ? "expected an array of " + std::to_string(minCount) + " numbers"
                                   : "expected an array of " + std::to_string(minCount) + " to " +
                                         std::to_string(maxCount) + " numbers");
    }
    // Elements before a bad one are already written to out when this fails, so callers pass a
    // temporary buffer.
    for (size_t i = 0; i < j.size(); ++i) {
        Result<float> v = ReadJsonFloat(j[i]);
        if (!v) return v.AsStatus();
        out[i] = *v;
    }
    return {};
}

Result<Quat> ReadJsonQuat(const nlohmann::json& j) {
    if (j.is_object() && j.contains("euler")) {
        float e[3];
        if (Status read = ReadJsonFloats(j["euler"], e, 3, 3); !read) return read;
        return Math::FromEuler(Vec3(e[0], e[1], e[2]));
    }
    float q[4];
    // An object without "euler" also ends here, fails as a non-array and gets the message that
    // names both forms.
    if (!ReadJsonFloats(j, q, 4, 4))
        return Status::Failure("expected [x, y, z, w] or {\"euler\": [x, y, z]}");
    return Math::NormalizeSafe(Math::MakeQuat(q[0], q[1], q[2], q[3]));
}

Status FieldTraits<LayerMask>::FromJson(LayerMask& f, const nlohmann::json& j, LoadContext&) {
    if (j.is_number_integer()) {
        // Keeps the low 32 bits, so -1 selects all 32 layers.
        f.value = static_cast<uint32_t>(j.get<int64_t>());
        return {};
    }
    if (j.is_array()) {
        uint32_t v = 0;
        for (const auto& layer : j) {
            if (!layer.is_number_integer() || layer.get<int>() < 0 || layer.get<int>() > 31)
                return Status::Failure("layer numbers must be 0..31");
            // Layers 0 and 3 give 1 | 8 = 9; a repeated layer changes nothing, and an empty list
            // gives mask 0.
            v |= 1u << layer.get<int>();
        }
        f.value = v;
        return {};
    }
    return Status::Failure("expected a mask number or a list of layers");
}

}  // namespace engine

#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/AssetStore.h"
#include "engine/core/LayerMask.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"

namespace engine {

// How a field type is read from scene data and, for plain values, read and written by clips.
// Other modules specialise it for their own field types.
template <class F, class Enable = void>
struct FieldTraits;

// Shared by kinds that have no plain value.
struct OpaqueFieldTraits {
    static constexpr FieldKind kind = FieldKind::Other;
    template <class F>
    static FieldValue ToValue(const F&) {
        return {};
    }
    template <class F>
    static bool FromValue(F&, const FieldValue&) {
        return false;
    }
};

bool ReadJsonFloat(const nlohmann::json& j, float& out, std::string& error);
bool ReadJsonFloats(const nlohmann::json& j, float* out, int minCount, int maxCount,
                    std::string& error);
bool ReadJsonQuat(const nlohmann::json& j, Quat& out, std::string& error);

template <>
struct FieldTraits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
    static bool FromJson(float& f, const nlohmann::json& j, LoadContext&, std::string& e) {
        return ReadJsonFloat(j, f, e);
    }
    static FieldValue ToValue(const float& f) { return f; }
    static bool FromValue(float& f, const FieldValue& v) {
        if (auto* p = std::get_if<float>(&v)) return f = *p, true;
        if (auto* p = std::get_if<int>(&v)) return f = static_cast<float>(*p), true;
        return false;
    }
};

template <>
struct FieldTraits<int> {
    static constexpr FieldKind kind = FieldKind::Int;
    static bool FromJson(int& f, const nlohmann::json& j, LoadContext&, std::string& e) {
        if (!j.is_number_integer()) return e = "expected a whole number", false;
        f = j.get<int>();
        return true;
    }
    static FieldValue ToValue(const int& f) { return f; }
    static bool FromValue(int& f, const FieldValue& v) {
        if (auto* p = std::get_if<int>(&v)) return f = *p, true;
        if (auto* p = std::get_if<float>(&v)) return f = static_cast<int>(*p), true;
        return false;
    }
};

template <>
struct FieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static bool FromJson(bool& f, const nlohmann::json& j, LoadContext&, std::string& e) {
        if (!j.is_boolean()) return e = "expected true or false", false;
        f = j.get<bool>();
        return true;
    }
    static FieldValue ToValue(const bool& f) { return f; }
    static bool FromValue(bool& f, const FieldValue& v) {
        if (auto* p = std::get_if<bool>(&v)) return f = *p, true;
        if (auto* p = std::get_if<float>(&v)) return f = *p > 0.5f, true;
        return false;
    }
};

template <>
struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static bool FromJson(std::string& f, const nlohmann::json& j, LoadContext&, std::string& e) {
        if (!j.is_string()) return e = "expected a string", false;
        f = j.get<std::string>();
        return true;
    }
    static FieldValue ToValue(const std::string& f) { return f; }
    static bool FromValue(std::string& f, const FieldValue& v) {
        if (auto* p = std::get_if<std::string>(&v)) return f = *p, true;
        return false;
    }
};

template <int N, class V, FieldKind K>
struct VectorFieldTraits {
    static constexpr FieldKind kind = K;
    static bool FromJson(V& f, const nlohmann::json& j, LoadContext&, std::string& e) {
        float tmp[4] = {0, 0, 0, 1};
        // Colours may leave out alpha.
        int minCount = (N == 4) ? 3 : N;
        if (!ReadJsonFloats(j, tmp, minCount, N, e)) return false;
        for (int i = 0; i < N; ++i) f[i] = tmp[i];
        return true;
    }
    static FieldValue ToValue(const V& f) { return f; }
    static bool FromValue(V& f, const FieldValue& v) {
        if (auto* p = std::get_if<V>(&v)) return f = *p, true;
        return false;
    }
};

template <>
struct FieldTraits<Vec2> : VectorFieldTraits<2, Vec2, FieldKind::Vec2> {};
template <>
struct FieldTraits<Vec3> : VectorFieldTraits<3, Vec3, FieldKind::Vec3> {};
template <>
struct FieldTraits<Vec4> : VectorFieldTraits<4, Vec4, FieldKind::Vec4> {};

template <>
struct FieldTraits<Quat> {
    static constexpr FieldKind kind = FieldKind::Quat;
    static bool FromJson(Quat& f, const nlohmann::json& j, LoadContext&, std::string& e) {
        return ReadJsonQuat(j, f, e);
    }
    static FieldValue ToValue(const Quat& f) { return f; }
    static bool FromValue(Quat& f, const FieldValue& v) {
        if (auto* p = std::get_if<Quat>(&v)) return f = Math::NormalizeSafe(*p), true;
        return false;
    }
};

template <>
struct FieldTraits<LayerMask> : OpaqueFieldTraits {
    static constexpr FieldKind kind = FieldKind::Int;
    static bool FromJson(LayerMask& f, const nlohmann::json& j, LoadContext&, std::string& e);
    static FieldValue ToValue(const LayerMask& f) { return static_cast<int>(f.value); }
    static bool FromValue(LayerMask& f, const FieldValue& v) {
        if (auto* p = std::get_if<int>(&v)) return f.value = static_cast<uint32_t>(*p), true;
        return false;
    }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldKind kind = FieldKind::Int;
    static bool FromJson(E& f, const nlohmann::json& j, LoadContext&, std::string& e) {
        if (!j.is_number_integer()) return e = "expected a whole number", false;
        f = static_cast<E>(j.get<int>());
        return true;
    }
    static FieldValue ToValue(const E& f) { return static_cast<int>(f); }
    static bool FromValue(E& f, const FieldValue& v) {
        if (auto* p = std::get_if<int>(&v)) return f = static_cast<E>(*p), true;
        return false;
    }
};

template <>
struct FieldTraits<Ref<SceneObject>> : OpaqueFieldTraits {
    static bool FromJson(Ref<SceneObject>& f, const nlohmann::json& j, LoadContext& ctx,
                         std::string& e) {
        SceneObject* o = nullptr;
        if (!ctx.ResolveObject(j, o, e)) return false;
        f = Ref<SceneObject>(o);
        return true;
    }
};

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> : OpaqueFieldTraits {
    static bool FromJson(Ref<T>& f, const nlohmann::json& j, LoadContext& ctx, std::string& e) {
        Component* c = nullptr;
        auto pick = +[](Component* x) { return dynamic_cast<T*>(x) != nullptr; };
        if (!ctx.ResolveComponent(j, c, pick, e)) return false;
        f = Ref<T>(dynamic_cast<T*>(c));
        return true;
    }
};

// Assets by path; a missing asset logs one line and leaves the field empty.
template <class A>
struct FieldTraits<std::shared_ptr<A>> : OpaqueFieldTraits {
    static bool FromJson(std::shared_ptr<A>& f, const nlohmann::json& j, LoadContext& ctx,
                         std::string& e) {
        std::string path;
        if (!ctx.AssetPath(j, path, e)) return false;
        f = path.empty() ? nullptr : ctx.runtime.Assets().template Load<A>(path);
        return true;
    }
};

template <class X>
struct FieldTraits<std::vector<X>> : OpaqueFieldTraits {
    static bool FromJson(std::vector<X>& f, const nlohmann::json& j, LoadContext& ctx,
                         std::string& e) {
        if (!j.is_array()) return e = "expected an array", false;
        std::vector<X> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldTraits<X>::FromJson(out[i], j[i], ctx, e)) {
                e = "element " + std::to_string(i) + ": " + e;
                return false;
            }
        }
        f = std::move(out);
        return true;
    }
};

}  // namespace engine

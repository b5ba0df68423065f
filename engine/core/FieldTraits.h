/*
 * Maps each C++ field type to the way it is filled from scene JSON and exchanged with clips as a
 * FieldValue. The compiler picks the specialisation from the field's type, and a type without one
 * does not compile. FromJson reports trouble as a Status and sets the field only once its value
 * has been read, so a failed read leaves the old value. ToValue and FromValue handle plain values,
 * while references, assets and lists inherit versions that refuse. Vectors of fields call the
 * traits of their element type, so lists nest.
 */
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
#include "engine/core/Result.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Status.h"
#include "engine/core/TypeInfo.h"

namespace engine {

// How a field type is read from scene data (FromJson: a failure says what was expected) and, for
// plain values, read and written by clips. Other modules specialise it for their own field types.
template <class F, class Enable = void>
struct FieldTraits;

// Shared by kinds that have no plain value.
struct OpaqueFieldTraits {
    // Specialisations that derive from this hide the members they can do better, as LayerMask
    // does, and inherit the rest.
    static constexpr FieldKind kind = FieldKind::Other;
    template <class F>
    static FieldValue ToValue(const F&) {
        return {};
    }
    template <class F>
    static bool FromValue(F&, const FieldValue&) {
        // False tells the caller that the field was not changed.
        return false;
    }
};

Result<float> ReadJsonFloat(const nlohmann::json& j);
// Fills out[0..j.size()).
Status ReadJsonFloats(const nlohmann::json& j, float* out, int minCount, int maxCount);
Result<Quat> ReadJsonQuat(const nlohmann::json& j);

template <>
struct FieldTraits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
    static Status FromJson(float& f, const nlohmann::json& j, LoadContext&) {
        Result<float> v = ReadJsonFloat(j);
        if (!v) return v.AsStatus();
        f = *v;
        return {};
    }
    static FieldValue ToValue(const float& f) { return f; }
    static bool FromValue(float& f, const FieldValue& v) {
        if (auto* p = std::get_if<float>(&v)) return f = *p, true;
        // Whole numbers are accepted too, so an int value can drive a float field.
        if (auto* p = std::get_if<int>(&v)) return f = static_cast<float>(*p), true;
        return false;
    }
};

template <>
struct FieldTraits<int> {
    static constexpr FieldKind kind = FieldKind::Int;
    static Status FromJson(int& f, const nlohmann::json& j, LoadContext&) {
        // Goes by how the number is written: 2 is accepted, 2.0 is a floating-point number in JSON
        // and is refused.
        if (!j.is_number_integer()) return Status::Failure("expected a whole number");
        f = j.get<int>();
        return {};
    }
    static FieldValue ToValue(const int& f) { return f; }
    static bool FromValue(int& f, const FieldValue& v) {
        if (auto* p = std::get_if<int>(&v)) return f = *p, true;
        // Cuts off the fraction instead of rounding, so a value moving from 0 to 1 stays 0 until
        // it reaches 1.
        if (auto* p = std::get_if<float>(&v)) return f = static_cast<int>(*p), true;
        return false;
    }
};

template <>
struct FieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static Status FromJson(bool& f, const nlohmann::json& j, LoadContext&) {
        // The numbers 0 and 1 are not taken as booleans in scene data.
        if (!j.is_boolean()) return Status::Failure("expected true or false");
        f = j.get<bool>();
        return {};
    }
    static FieldValue ToValue(const bool& f) { return f; }
    static bool FromValue(bool& f, const FieldValue& v) {
        if (auto* p = std::get_if<bool>(&v)) return f = *p, true;
        // A float switches the field above one half: 0.5 is still false and 0.51 is true.
        // CallArg::ToBool differs, as any non-zero number is true there.
        if (auto* p = std::get_if<float>(&v)) return f = *p > 0.5f, true;
        return false;
    }
};

template <>
struct FieldTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static Status FromJson(std::string& f, const nlohmann::json& j, LoadContext&) {
        if (!j.is_string()) return Status::Failure("expected a string");
        f = j.get<std::string>();
        return {};
    }
    static FieldValue ToValue(const std::string& f) { return f; }
    // Text comes only from text; numbers are refused and the field keeps its value.
    static bool FromValue(std::string& f, const FieldValue& v) {
        if (auto* p = std::get_if<std::string>(&v)) return f = *p, true;
        return false;
    }
};

// N is how many numbers are read and must match the components V offers through its index
// operator. K is the kind reported for the field.
template <int N, class V, FieldKind K>
struct VectorFieldTraits {
    static constexpr FieldKind kind = K;
    static Status FromJson(V& f, const nlohmann::json& j, LoadContext&) {
        // Read into a buffer first, since a failing read may have filled part of it. The last 1 is
        // the default for a missing fourth number: [1, 0.5, 0] for a Vec4 gives (1, 0.5, 0, 1).
        float tmp[4] = {0, 0, 0, 1};
        // Colours may leave out alpha.
        int minCount = (N == 4) ? 3 : N;
        if (Status read = ReadJsonFloats(j, tmp, minCount, N); !read) return read;
        for (int i = 0; i < N; ++i) f[i] = tmp[i];
        return {};
    }
    static FieldValue ToValue(const V& f) { return f; }
    static bool FromValue(V& f, const FieldValue& v) {
        // The value must hold exactly V; a Vec3 does not fill a Vec2 or a Vec4.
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

// Kept apart from the four-number vectors because a rotation needs all four numbers, may also be
// written as Euler angles, and is normalised.
template <>
struct FieldTraits<Quat> {
    static constexpr FieldKind kind = FieldKind::Quat;
    static Status FromJson(Quat& f, const nlohmann::json& j, LoadContext&) {
        Result<Quat> q = ReadJsonQuat(j);
        if (!q) return q.AsStatus();
        f = *q;
        return {};
    }
    static FieldValue ToValue(const Quat& f) { return f; }
    static bool FromValue(Quat& f, const FieldValue& v) {
        // Blending two unit quaternions component by component usually gives a shorter one, so the
        // length is restored before it is stored.
        if (auto* p = std::get_if<Quat>(&v)) return f = Math::NormalizeSafe(*p), true;
        return false;
    }
};

template <>
struct FieldTraits<LayerMask> : OpaqueFieldTraits {
    // Hides the kind of the base, so a mask counts as an int field and, unlike the other opaque
    // kinds, can be read and written as a value.
    static constexpr FieldKind kind = FieldKind::Int;
    static Status FromJson(LayerMask& f, const nlohmann::json& j, LoadContext&);
    // The bits survive the trip through int: a mask with all 32 bits set becomes -1, and FromValue
    // turns -1 back into the same mask.
    static FieldValue ToValue(const LayerMask& f) { return static_cast<int>(f.value); }
    static bool FromValue(LayerMask& f, const FieldValue& v) {
        if (auto* p = std::get_if<int>(&v)) return f.value = static_cast<uint32_t>(*p), true;
        return false;
    }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldKind kind = FieldKind::Int;
    // Scene data gives an enum by its number, not by the name of the enumerator.
    static Status FromJson(E& f, const nlohmann::json& j, LoadContext&) {
        if (!j.is_number_integer()) return Status::Failure("expected a whole number");
        f = static_cast<E>(j.get<int>());
        return {};
    }
    static FieldValue ToValue(const E& f) { return static_cast<int>(f); }
    static bool FromValue(E& f, const FieldValue& v) {
        // Only an int is accepted; a float is refused, so enums do not pass through in-between
        // values as an int field would.
        if (auto* p = std::get_if<int>(&v)) return f = static_cast<E>(*p), true;
        return false;
    }
};

template <>
struct FieldTraits<Ref<SceneObject>> : OpaqueFieldTraits {
    // The load context does the lookup and its error is passed on unchanged.
    static Status FromJson(Ref<SceneObject>& f, const nlohmann::json& j, LoadContext& ctx) {
        Result<SceneObject*> o = ctx.ResolveObject(j);
        if (!o) return o.AsStatus();
        f = Ref<SceneObject>(*o);
        return {};
    }
};

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> : OpaqueFieldTraits {
    static Status FromJson(Ref<T>& f, const nlohmann::json& j, LoadContext& ctx) {
        // The plus sign turns the lambda into a plain function pointer. The test uses
        // dynamic_cast, so a field of a base type also accepts components derived from it.
        auto pick = +[](Component* x) { return dynamic_cast<T*>(x) != nullptr; };
        Result<Component*> c = ctx.ResolveComponent(j, pick);
        if (!c) return c.AsStatus();
        // A null component stays null through the cast and gives an empty reference.
        f = Ref<T>(dynamic_cast<T*>(*c));
        return {};
    }
};

// Assets by path; a missing asset logs one line and leaves the field empty.
template <class A>
struct FieldTraits<std::shared_ptr<A>> : OpaqueFieldTraits {
    static Status FromJson(std::shared_ptr<A>& f, const nlohmann::json& j, LoadContext& ctx) {
        Result<std::string> path = ctx.AssetPath(j);
        if (!path) return path.AsStatus();
        // An empty path clears the field without asking the store, so nothing is logged. A path
        // that fails to load also leaves null, yet the read still succeeds and the rest of the
        // scene data can load.
        f = path->empty() ? nullptr : ctx.runtime.Assets().template Load<A>(*path);
        return {};
    }
};

template <class X>
struct FieldTraits<std::vector<X>> : OpaqueFieldTraits {
    static Status FromJson(std::vector<X>& f, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) return Status::Failure("expected an array");
        // Built aside and moved in at the end, so one bad element leaves the whole old list in
        // place. An empty array gives an empty list.
        std::vector<X> out(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            if (Status read = FieldTraits<X>::FromJson(out[i], j[i], ctx); !read)
                return read.WithContext("element " + std::to_string(i));
        // Replaces the old contents; elements are not appended to what the field held before.
        f = std::move(out);
        return {};
    }
};

}  // namespace engine

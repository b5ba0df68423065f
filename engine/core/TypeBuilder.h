/*
 * Turns C++ members into named fields and operations that can be read, written and called without
 * knowing the component's type. Registering a type adds its TypeInfo and hands a builder to the
 * type's Describe, whose Field, Property and Method calls append entries holding type-erased
 * functions. Those functions cast the component they are given back to the described type,
 * unchecked, so an entry must be used only on components of that type. ArgConvert turns a call
 * argument into the parameter type of an operation.
 */
#pragma once

#include <string>
#include <tuple>
#include <type_traits>

#include "engine/core/FieldTraits.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

// Left undefined, so a method with an unsupported parameter type fails to compile.
template <class P, class Enable = void>
struct ArgConvert;

template <>
struct ArgConvert<float> {
    static constexpr ArgKind kind = ArgKind::Float;
    static bool From(const CallArg& a, float& out) { return a.ToFloat(out); }
};
template <>
struct ArgConvert<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static bool From(const CallArg& a, int& out) { return a.ToInt(out); }
};
template <>
struct ArgConvert<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static bool From(const CallArg& a, bool& out) { return a.ToBool(out); }
};
template <>
struct ArgConvert<std::string> {
    static constexpr ArgKind kind = ArgKind::String;
    static bool From(const CallArg& a, std::string& out) { return a.ToString(out); }
};
template <>
struct ArgConvert<SceneObject*> {
    static constexpr ArgKind kind = ArgKind::Object;
    static bool From(const CallArg& a, SceneObject*& out) { return a.ToObject(out); }
};
template <>
struct ArgConvert<Ref<SceneObject>> {
    static constexpr ArgKind kind = ArgKind::Object;
    static bool From(const CallArg& a, Ref<SceneObject>& out) {
        SceneObject* o = nullptr;
        if (!a.ToObject(o)) return false;
        out = Ref<SceneObject>(o);
        return true;
    }
};
// A component parameter takes an object argument and uses its first component of that kind.
template <class C>
struct ArgConvert<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr ArgKind kind = ArgKind::Object;
    static bool From(const CallArg& a, C*& out) {
        SceneObject* o = nullptr;
        if (!a.ToObject(o)) return false;
        // A null object passes null on and still counts as converted, so the operation must cope
        // with null.
        out = o ? o->GetComponent<C>() : nullptr;
        return true;
    }
};

// Describes one component type: its fields and its operations, by name.
template <class T>
class TypeBuilder {
  public:
    // The stored functions capture only member pointers, never the builder, so it may be a
    // short-lived local; info must outlive it.
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    TypeInfo& Info() { return info_; }

    template <class C, class F>
    TypeBuilder& Field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        using Traits = FieldTraits<F>;
        FieldInfo f;
        f.name = std::move(name);
        f.kind = Traits::kind;
        f.fromJson = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            return Traits::FromJson(Self(c).*member, j, ctx);
        };
        // Kinds classed as Other can be loaded from JSON but are given no get or set function.
        if constexpr (Traits::kind != FieldKind::Other) {
            f.get = [member](const Component& c) {
                return Traits::ToValue(static_cast<const T&>(c).*member);
            };
            f.set = [member](Component& c, const FieldValue& v) {
                return Traits::FromValue(Self(c).*member, v);
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A value reached through a getter and a setter.
    template <class C, class G, class S>
    TypeBuilder& Property(std::string name, G (C::*getter)() const, void (C::*setter)(S)) {
        static_assert(std::is_base_of_v<C, T>);
        using V = std::decay_t<G>;
        using Traits = FieldTraits<V>;
        FieldInfo f;
        f.name = std::move(name);
        f.kind = Traits::kind;
        f.fromJson = [setter](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            V v{};
            // A failed read returns before the setter runs, so the component keeps its old value.
            if (Status read = Traits::FromJson(v, j, ctx); !read) return read;
            (Self(c).*setter)(v);
            return Status::Success();
        };
        if constexpr (Traits::kind != FieldKind::Other) {
            f.get = [getter](const Component& c) {
                return Traits::ToValue((static_cast<const T&>(c).*getter)());
            };
            f.set = [getter, setter](Component& c, const FieldValue& value) {
                // Starts from the current value rather than a default one, so anything FromValue
                // leaves alone is kept.
                V v = (static_cast<const T&>(c).*getter)();
                if (!Traits::FromValue(v, value)) return false;
                (Self(c).*setter)(v);
                return true;
            };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class C, class R, class... A>
    TypeBuilder& Method(std::string name, R (C::*fn)(A...)) {
        static_assert(std::is_base_of_v<C, T>);
        static_assert(sizeof...(A) <= 1, "operations called by name take at most one argument");
        MethodInfo m;
        m.name = std::move(name);
        m.returnsSequence = std::is_same_v<R, Sequence>;
        if constexpr (sizeof...(A) == 0) {
            m.arg = ArgKind::None;
            // A result other than a Sequence is dropped and an empty Sequence returned, so that
            // both kinds of operation share one signature.
            m.call = [fn](Component& c, const CallArg&, bool& ok) -> Sequence {
                ok = true;
                if constexpr (std::is_same_v<R, Sequence>) {
                    return (Self(c).*fn)();
                } else {
                    (Self(c).*fn)();
                    return {};
                }
            };
        } else {
            using P = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
            m.arg = ArgConvert<P>::kind;
            m.call = [fn](Component& c, const CallArg& arg, bool& ok) -> Sequence {
                // P has const and references stripped, so a const std::string& parameter is
                // converted as std::string. p ends with this call, so an operation returning a
                // Sequence must take its argument by value.
                P p{};
                ok = ArgConvert<P>::From(arg, p);
                // With ok false the caller learns that the argument did not fit and the operation
                // was not run.
                if (!ok) return {};
                if constexpr (std::is_same_v<R, Sequence>) {
                    return (Self(c).*fn)(p);
                } else {
                    (Self(c).*fn)(p);
                    return {};
                }
            };
        }
        info_.methods.push_back(std::move(m));
        return *this;
    }

    // Brings in the fields and operations a base type describes.
    template <class Base>
    TypeBuilder& Inherit() {
        static_assert(std::is_base_of_v<Base, T>);
        // Writes to the same TypeInfo, so the base's entries land at the point where Inherit is
        // called.
        TypeBuilder<Base> base(info_);
        Base::Describe(base);
        return *this;
    }

  private:
    static T& Self(Component& c) { return static_cast<T&>(c); }

    TypeInfo& info_;
};

template <class T>
TypeInfo& TypeRegistry::Register(std::string name) {
    TypeInfo& info = Add(std::move(name), std::type_index(typeid(T)));
    // Abstract types and those without a default constructor get no create function.
    if constexpr (std::is_default_constructible_v<T>)
        info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    info.isTransform = std::is_base_of_v<Transform, T>;
    // An inherited Describe written for the base's builder does not match here, so a derived type
    // without its own Describe is registered with no fields.
    if constexpr (requires(TypeBuilder<T> & b) { T::Describe(b); }) {
        TypeBuilder<T> builder(info);
        T::Describe(builder);
    }
    return info;
}

}  // namespace engine

#pragma once

#include <string>
#include <variant>

#include "engine/core/Ref.h"

namespace engine {

class SceneObject;

// The one optional argument of an operation called by name (clip events, delayed calls,
// messages, UI bindings).
class CallArg {
  public:
    using Value = std::variant<std::monostate, float, int, std::string, bool, Ref<SceneObject>>;

    CallArg() = default;
    CallArg(float v) : value_(v) {}
    CallArg(double v) : value_(static_cast<float>(v)) {}
    CallArg(int v) : value_(v) {}
    CallArg(bool v) : value_(v) {}
    CallArg(const char* v) : value_(std::string(v)) {}
    CallArg(std::string v) : value_(std::move(v)) {}
    CallArg(Ref<SceneObject> v) : value_(std::move(v)) {}
    CallArg(SceneObject* v);

    bool IsNone() const { return value_.index() == 0; }
    const Value& Get() const { return value_; }
    std::string Describe() const;

    // Conversions used when a method's parameter differs from what the caller passed.
    // Missing values convert to the type's default; a string never converts to a number.
    bool ToFloat(float& out) const;
    bool ToInt(int& out) const;
    bool ToBool(bool& out) const;
    bool ToString(std::string& out) const;
    bool ToObject(SceneObject*& out) const;

  private:
    Value value_;
};

}  // namespace engine

/*
 * Converts the single argument of a by-name call to the type the called method wants. Each switch
 * works on the index of the variant, so its case numbers follow the order of CallArg::Value: none,
 * float, int, string, bool, object. Changing that order means changing every switch here. A
 * conversion that returns false leaves its output untouched.
 */
#include "engine/core/CallArg.h"

#include "engine/core/SceneObject.h"

namespace engine {

CallArg::CallArg(SceneObject* v) : value_(Ref<SceneObject>(v)) {}

std::string CallArg::Describe() const {
    switch (value_.index()) {
        case 0:
            return "none";
        case 1:
            // to_string writes six decimals, so 1.5 reads as "1.500000".
            return std::to_string(std::get<float>(value_));
        case 2:
            return std::to_string(std::get<int>(value_));
        case 3:
            return "\"" + std::get<std::string>(value_) + "\"";
        case 4:
            return std::get<bool>(value_) ? "true" : "false";
        default: {
            // The reference can be empty although the argument holds an object, so the pointer is
            // checked before its name is read.
            SceneObject* o = std::get<Ref<SceneObject>>(value_).Get();
            return o ? "object '" + o->Name() + "'" : "object (none)";
        }
    }
}

// Strings and objects are refused; a bool becomes 1 or 0.
bool CallArg::ToFloat(float& out) const {
    switch (value_.index()) {
        case 0:
            out = 0.0f;
            return true;
        case 1:
            out = std::get<float>(value_);
            return true;
        case 2:
            out = static_cast<float>(std::get<int>(value_));
            return true;
        case 4:
            out = std::get<bool>(value_) ? 1.0f : 0.0f;
            return true;
        default:
            return false;
    }
}

bool CallArg::ToInt(int& out) const {
    switch (value_.index()) {
        case 0:
            out = 0;
            return true;
        case 1:
            // Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
            out = static_cast<int>(std::get<float>(value_));
            return true;
        case 2:
            out = std::get<int>(value_);
            return true;
        case 4:
            out = std::get<bool>(value_) ? 1 : 0;
            return true;
        default:
            return false;
    }
}

bool CallArg::ToBool(bool& out) const {
    switch (value_.index()) {
        case 0:
            out = false;
            return true;
        case 1:
            // Any non-zero number is true, so 0.2 is true here, though ToInt would make it 0.
            out = std::get<float>(value_) != 0.0f;
            return true;
        case 2:
            out = std::get<int>(value_) != 0;
            return true;
        case 4:
            out = std::get<bool>(value_);
            return true;
        default:
            return false;
    }
}

// Only text or a missing argument converts; numbers are not formatted into strings.
bool CallArg::ToString(std::string& out) const {
    switch (value_.index()) {
        case 0:
            out.clear();
            return true;
        case 3:
            out = std::get<std::string>(value_);
            return true;
        default:
            return false;
    }
}

bool CallArg::ToObject(SceneObject*& out) const {
    switch (value_.index()) {
        case 0:
            out = nullptr;
            return true;
        case 5:
            // May give null and still return true, so callers must check the pointer as well as
            // the result.
            out = std::get<Ref<SceneObject>>(value_).Get();
            return true;
        default:
            return false;
    }
}

}  // namespace engine

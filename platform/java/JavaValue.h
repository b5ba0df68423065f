#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class JavaInstance;

// A handle to a Java object; releasing the last handle releases the object.
using JavaObject = std::shared_ptr<JavaInstance>;

// What crosses the bridge: arguments, results and field values.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, float, std::string,
                               std::vector<float>, JavaObject>;

// Outcome of one bridge step: a value, or the reason the Java side failed.
struct JavaResult {
    bool ok = false;
    JavaValue value;
    std::string error;

    static JavaResult Value(JavaValue v) { return {true, std::move(v), {}}; }
    static JavaResult Failure(std::string why) { return {false, {}, std::move(why)}; }

    JavaObject Object() const {
        const auto* o = std::get_if<JavaObject>(&value);
        return o ? *o : nullptr;
    }
};

}  // namespace platform

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Result.h"

namespace platform {

class JavaInstance;

// A handle to a Java object; releasing the last handle releases the object.
using JavaObject = std::shared_ptr<JavaInstance>;

// What crosses the bridge: arguments, results and field values.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, float, std::string,
                               std::vector<float>, JavaObject>;

// Outcome of one bridge step: a value, or the reason the Java side failed.
using JavaResult = engine::Result<JavaValue>;

// The object a step returned; empty when it failed or returned something else.
inline JavaObject ObjectOf(const JavaResult& result) {
    const auto* o = result ? std::get_if<JavaObject>(&result.Value()) : nullptr;
    return o ? *o : nullptr;
}

}  // namespace platform

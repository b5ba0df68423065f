#pragma once

#include <string>
#include <utility>

namespace engine {

// Outcome of an audio operation that can fail on outside conditions (files, devices).
struct AudioStatus {
    bool ok = true;
    std::string message;

    static AudioStatus Ok() { return {}; }
    static AudioStatus Error(std::string text) { return {false, std::move(text)}; }
    explicit operator bool() const { return ok; }
};

}  // namespace engine

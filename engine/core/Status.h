#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace engine {

// What an operation that can fail on outside conditions (files, devices, peers, text from a
// user) reports: success, or a message saying what failed. Errors travel as values; a failure
// always carries a message, so a log line never reads empty.
class [[nodiscard]] Status {
  public:
    Status() = default;  // success

    static Status Success() { return Status{}; }
    static Status Failure(std::string message) {
        Status s;
        s.error_ = message.empty() ? std::string("unknown error") : std::move(message);
        return s;
    }

    bool IsOk() const { return error_.empty(); }
    explicit operator bool() const { return IsOk(); }
    // Empty on success.
    const std::string& Error() const { return error_; }

    // The same failure with where it happened in front ("scene.json: no such file");
    // success stays success.
    Status WithContext(std::string_view context) const {
        if (IsOk() || context.empty()) return *this;
        return Failure(std::string(context) + ": " + error_);
    }

    friend bool operator==(const Status&, const Status&) = default;

  private:
    std::string error_;
};

}  // namespace engine

#pragma once

#include <string>
#include <utility>

namespace engine {

// Outcome of a render-layer operation: a value, or a message saying what failed and where.
template <class T>
class RenderResult {
  public:
    static RenderResult Success(T value) {
        RenderResult r;
        r.value_ = std::move(value);
        r.ok_ = true;
        return r;
    }
    static RenderResult Failure(std::string message) {
        RenderResult r;
        r.error_ = std::move(message);
        return r;
    }

    bool IsOk() const { return ok_; }
    explicit operator bool() const { return ok_; }
    T& Value() { return value_; }
    const T& Value() const { return value_; }
    T TakeValue() { return std::move(value_); }
    const std::string& Error() const { return error_; }

  private:
    T value_{};
    std::string error_;
    bool ok_ = false;
};

// Outcome of an operation that yields nothing but success or a message.
class RenderStatus {
  public:
    static RenderStatus Success() { return RenderStatus{}; }
    static RenderStatus Failure(std::string message) {
        RenderStatus s;
        s.error_ = message.empty() ? std::string("unknown error") : std::move(message);
        return s;
    }

    bool IsOk() const { return error_.empty(); }
    explicit operator bool() const { return IsOk(); }
    const std::string& Error() const { return error_; }

  private:
    std::string error_;
};

}  // namespace engine

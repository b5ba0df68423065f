#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/Status.h"

namespace engine {

// A value, or the failure that kept it from being made. `return value;` and
// `return Status::Failure(...)` both work, so a function passes on a failure it received
// without unpacking it. Reading the value of a failed result is a programming error and stops
// the program with the message, rather than reading garbage.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    // A success status carries no value: that is a caller's mistake, kept as a failure.
    Result(Status failure)
        : status_(failure.IsOk() ? Status::Failure("no value") : std::move(failure)) {}

    // A result of a narrower type, passed on as this one: a factory of the concrete kind
    // answering for one of the interface (Result<unique_ptr<Derived>> as Result<unique_ptr<Base>>).
    template <class U,
              class = std::enable_if_t<!std::is_same_v<U, T> && std::is_convertible_v<U&&, T>>>
    Result(Result<U>&& other) : status_(other.AsStatus()) {
        if (other.IsOk()) value_.emplace(other.TakeValue());
    }

    static Result Success(T value) { return Result(std::move(value)); }
    static Result Failure(std::string message) {
        return Result(Status::Failure(std::move(message)));
    }

    bool IsOk() const { return value_.has_value(); }
    explicit operator bool() const { return IsOk(); }
    const std::string& Error() const { return status_.Error(); }
    const Status& AsStatus() const { return status_; }

    T& Value() & {
        Checked();
        return *value_;
    }
    const T& Value() const& {
        Checked();
        return *value_;
    }
    T&& Value() && {
        Checked();
        return std::move(*value_);
    }
    T TakeValue() {
        Checked();
        return std::move(*value_);
    }
    T ValueOr(T fallback) const& { return IsOk() ? *value_ : std::move(fallback); }
    T ValueOr(T fallback) && { return IsOk() ? std::move(*value_) : std::move(fallback); }

    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

    Result WithContext(std::string_view context) && {
        if (IsOk()) return std::move(*this);
        return Result(status_.WithContext(context));
    }

  private:
    void Checked() const {
        if (!IsOk()) {
            std::fprintf(stderr, "value of a failed result read: %s\n", Error().c_str());
            std::abort();
        }
    }

    std::optional<T> value_;
    Status status_;
};

}  // namespace engine

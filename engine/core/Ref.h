/*
 * Refers to an object through its shared anchor without owning it. The object's destructor nulls
 * the anchor's target, and each Get reads that afresh, so copies of a handle go empty together.
 */
#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

// A weak handle: reads as empty once its target is destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : anchor_(target ? target->Anchor() : nullptr) {}
    Ref(T& target) : anchor_(target.Anchor()) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : anchor_(other.Anchor()) {}

    T* Get() const {
        if (!anchor_ || !anchor_->target) return nullptr;
        // The anchor stores a plain Object pointer; the cast holds because a handle is only ever
        // made from a T or a type derived from it.
        return static_cast<T*>(anchor_->target);
    }
    T* operator->() const { return Get(); }
    // Check the handle first: an empty one would dereference null here.
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool Empty() const { return Get() == nullptr; }
    void Reset() { anchor_.reset(); }

    const std::shared_ptr<ObjectAnchor>& Anchor() const { return anchor_; }

    // Compares live targets, so two handles whose different targets have both died are equal.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

  private:
    std::shared_ptr<ObjectAnchor> anchor_;
};

}  // namespace engine

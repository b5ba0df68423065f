#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

// A weak handle to an object through one of its interfaces: reads as empty once the object is
// destroyed, and gives the interface back without a cast.
template <class I>
class InterfaceRef {
  public:
    InterfaceRef() = default;
    InterfaceRef(std::nullptr_t) {}
    template <class T,
              class = std::enable_if_t<std::is_base_of_v<Object, T> && std::is_base_of_v<I, T>>>
    InterfaceRef(T* target) : anchor_(target ? target->Anchor() : nullptr), target_(target) {}

    I* Get() const { return anchor_ && anchor_->target ? target_ : nullptr; }
    I* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool Empty() const { return Get() == nullptr; }
    void Reset() {
        anchor_.reset();
        target_ = nullptr;
    }

  private:
    std::shared_ptr<ObjectAnchor> anchor_;
    I* target_ = nullptr;
};

}  // namespace engine

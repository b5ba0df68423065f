#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

namespace engine {

// For components that must exist once per run: the first one to claim `instance` keeps it;
// a later one is destroyed (at the end of the frame). True when `self` holds the instance.
class SingleInstance {
  public:
    template <class T>
    static bool Claim(Ref<T>& instance, T& self) {
        if (!instance) instance = &self;
        if (instance.Get() == &self) return true;
        self.GetRuntime().Destroy(self);
        return false;
    }
};

}  // namespace engine

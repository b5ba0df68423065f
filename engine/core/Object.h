#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class Object;

// Shared by an object and every weak handle to it; cleared when the object dies.
struct ObjectAnchor {
    Object* target = nullptr;
};

// Base of scene objects and components: identity and the anchor that weak handles read.
class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t InstanceId() const { return id_; }
    const std::shared_ptr<ObjectAnchor>& Anchor() const { return anchor_; }
    // True once a destroy has been asked for; the object lives on until the end of the frame.
    bool DestroyPending() const { return destroyPending_; }

  protected:
    bool destroyPending_ = false;

  private:
    std::shared_ptr<ObjectAnchor> anchor_;
    uint64_t id_;
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/CallArg.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace engine {

class SceneObject;
class Transform;
class Runtime;
class TypeInfo;
class Collider;
struct Collision;
class RenderTarget;

// A piece of behaviour or data on a scene object. Hooks have empty defaults; the frame order
// decides when each one runs.
class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;
    Runtime& GetRuntime() const;
    const TypeInfo* Type() const { return type_; }
    std::string_view TypeName() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Lifecycle hooks.
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnFirstRun() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    // The default marks the component as drawing nothing, so the GUI pass skips it after.
    virtual void OnGui() { noGui_ = true; }
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    virtual void OnApplicationQuit() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    // Post-render image step of a camera: return true when it wrote the destination.
    virtual bool OnRenderImage(RenderTarget& /*source*/, RenderTarget& /*destination*/) {
        return false;
    }
    // Whether that step needs the camera's picture this frame. When no step of a camera does,
    // the camera draws straight to the screen and its steps run with empty images.
    virtual bool WantsRenderImage() const { return true; }

    // Delayed calls of this component's operations by name, on the scaled clock.
    void Invoke(std::string_view method, float delaySeconds);
    void InvokeRepeating(std::string_view method, float firstDelaySeconds, float periodSeconds);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;

    // Sequences owned by this component.
    uint64_t StartSequence(Sequence sequence);
    uint64_t StartSequence(std::string_view method, const CallArg& arg = {});
    void StopSequence(uint64_t id);
    void StopAllSequences();

    // Calls an operation of this component by name; false (with a warning) when unknown.
    bool Call(std::string_view method, const CallArg& arg = {});
    void SendMessage(std::string_view method, const CallArg& arg = {});

    template <class T>
    T* GetComponent() const;

  private:
    friend class SceneObject;
    friend class Runtime;

    SceneObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool enabledHooked_ = false;  // OnEnabled sent, OnDisabled not yet
    bool firstRunDone_ = false;
    bool firstRunQueued_ = false;
    bool noGui_ = false;
    size_t runtimeIndex_ = 0;  // place in the runtime's creation-order list
};

}  // namespace engine

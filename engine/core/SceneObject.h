#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/CallArg.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Runtime;
class TypeInfo;

// An object in a scene: a name, an active flag, a layer, a transform and components.
// Made and destroyed through the Runtime.
class SceneObject : public Object {
  public:
    SceneObject(Runtime& runtime, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    int Layer() const { return layer_; }
    void SetLayer(int layer);
    Transform& GetTransform() const { return *transform_; }
    Runtime& GetRuntime() const { return runtime_; }

    // Kept across scene loads (applies to the root of this object's hierarchy).
    void SetSurvivesLoads(bool survive = true);
    bool SurvivesLoads() const;

    template <class T>
    T& AddComponent() {
        auto component = std::make_unique<T>();
        T& ref = *component;
        Attach(std::move(component), typeid(T));
        return ref;
    }
    // Adds a component of a registered type; null when the type cannot be made.
    Component* AddComponent(const TypeInfo& type);
    // Swaps the plain transform for a derived one (a rect transform), keeping pose and place.
    Transform& ReplaceTransform(std::unique_ptr<Transform> transform, const TypeInfo* type);
    template <class T>
    T& UseTransform() {
        auto transform = std::make_unique<T>();
        T& ref = *transform;
        ReplaceTransform(std::move(transform), FindType(typeid(T)));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->DestroyPending()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // The same into a list the caller keeps (emptied first), for work done every frame.
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        out.clear();
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->DestroyPending()) out.push_back(t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->Children())
            if (T* t = child->Owner().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->Parent())
            if (T* c = t->Owner().GetComponent<T>()) return c;
        return nullptr;
    }
    Component* GetComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Child object by path of names, relative to this object.
    SceneObject* Find(std::string_view path) const;

    // Calls the operation on every component of this object that has it; one warning when
    // none has.
    void SendMessage(std::string_view method, const CallArg& arg = {});

  private:
    friend class Runtime;
    friend class Transform;
    friend class Component;

    Component& Attach(std::unique_ptr<Component> component, const std::type_info& type);
    Component& AttachTyped(std::unique_ptr<Component> component, const TypeInfo* type);
    const TypeInfo* FindType(const std::type_info& type) const;
    void RefreshActiveInHierarchy();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_->Children())
            child->Owner().CollectInChildren<T>(out, includeInactive);
    }

    Runtime& runtime_;
    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool survivesLoads_ = false;
    bool dead_ = false;
    int layer_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace engine

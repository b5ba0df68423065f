/*
 * Ties an object to its components, its transform and the runtime. The object owns its components
 * through components_, with the transform in slot 0 from construction on, while transform_ is a
 * plain pointer to that same entry. Active state is cached per object and pushed down the
 * transform tree, with hooks sent only outside a batch.
 */
#include "engine/core/SceneObject.h"

#include <typeindex>

#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

SceneObject::SceneObject(Runtime& runtime, std::string name)
    : runtime_(runtime), name_(std::move(name)) {
    auto transform = std::make_unique<Transform>();
    transform->owner_ = this;
    transform->type_ = runtime_.Types().Find(std::type_index(typeid(Transform)));
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
    // Valid layers are 0 to 31; a value such as 32 is ignored and the old layer stays.
    if (layer >= 0 && layer < 32) layer_ = layer;
}

void SceneObject::SetSurvivesLoads(bool survive) {
    // The flag lives on the root, so calling this on a child changes the answer for the whole
    // hierarchy.
    SceneObject& root = transform_->Root().Owner();
    root.survivesLoads_ = survive;
}

bool SceneObject::SurvivesLoads() const { return transform_->Root().Owner().survivesLoads_; }

Component& SceneObject::Attach(std::unique_ptr<Component> component, const std::type_info& type) {
    return AttachTyped(std::move(component), runtime_.Types().Find(std::type_index(type)));
}

Component& SceneObject::AttachTyped(std::unique_ptr<Component> component, const TypeInfo* type) {
    Component& ref = *component;
    // Owner, type and storage are all in place before the runtime is told, so it receives a fully
    // attached component.
    ref.owner_ = this;
    ref.type_ = type;
    components_.push_back(std::move(component));
    runtime_.OnComponentAttached(ref);
    return ref;
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    // A transform is refused because the object already has one; ReplaceTransform is the way to
    // change it.
    if (!type.create || type.isTransform) return nullptr;
    return &AttachTyped(type.create(), &type);
}

const TypeInfo* SceneObject::FindType(const std::type_info& type) const {
    return runtime_.Types().Find(std::type_index(type));
}

Transform& SceneObject::ReplaceTransform(std::unique_ptr<Transform> transform,
                                         const TypeInfo* type) {
    Transform& old = *transform_;
    transform->owner_ = this;
    transform->type_ = type;
    transform->localPosition_ = old.localPosition_;
    transform->localRotation_ = old.localRotation_;
    transform->localScale_ = old.localScale_;
    transform->parent_ = old.parent_;
    transform->children_ = old.children_;
    // Children and the parent's list still point at the old transform and must be redirected
    // before it is freed. Replacing the entry in the parent's list keeps the sibling order.
    for (Transform* child : transform->children_) child->parent_ = transform.get();
    if (old.parent_)
        for (Transform*& sibling : old.parent_->children_)
            if (sibling == &old) sibling = transform.get();
    transform_ = transform.get();
    // The runtime's list points at the old transform; swap it in place.
    transform->runtimeIndex_ = old.runtimeIndex_;
    runtime_.ReplaceComponentEntry(old, *transform);
    // Frees the old transform, so this comes after the last use of old; pointers to it kept
    // elsewhere are invalid from here on.
    components_[0] = std::move(transform);
    return *transform_;
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
    for (const auto& c : components_)
        if (!c->DestroyPending() && c->TypeName() == typeName) return c.get();
    return nullptr;
}

SceneObject* SceneObject::Find(std::string_view path) const {
    Transform* t = transform_->Find(path);
    return t ? &t->Owner() : nullptr;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

void SceneObject::RefreshActiveInHierarchy() {
    Transform* parent = transform_->Parent();
    // Reads the parent's cached flag, so parents must be refreshed before children. An object with
    // activeSelf_ true under an inactive parent gets false.
    bool now = activeSelf_ && (!parent || parent->Owner().activeInHierarchy_);
    // Children depend on this object only through this flag, so if it is unchanged the walk can
    // stop here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (!runtime_.InBatch()) {
        // Walks by index because a hook may add components, which can reallocate the vector and
        // break iterators.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (c.DestroyPending()) continue;
            if (now)
                runtime_.SendActivation(c);
            else
                runtime_.SendDeactivation(c);
        }
    }
    // Children may change while hooks run; walk a copy.
    std::vector<Transform*> children = transform_->Children();
    for (Transform* child : children) child->Owner().RefreshActiveInHierarchy();
}

void SceneObject::SendMessage(std::string_view method, const CallArg& arg) {
    bool received = false;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->DestroyPending() || !c->Type() || !c->Type()->FindMethod(method)) continue;
        received = true;
        c->Call(method, arg);
    }
    if (!received)
        runtime_.GetLog().Warning("SendMessage '" + std::string(method) + "' has no receiver on '" +
                                  name_ + "'");
}

}  // namespace engine

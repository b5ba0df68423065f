/*
 * Computes world poses from local ones by walking the parent chain, and keeps the tree of
 * transforms in order. Only local position, rotation and scale are stored; world values are worked
 * out on each call, and world setters convert back through the parent. Each link is held twice, as
 * parent_ in the child and as an entry in the parent's children_, so SetParent changes both sides
 * together. Transforms without a parent are listed by the Runtime instead.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void Transform::Describe(TypeBuilder<Transform>& t) {
    t.Property("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition);
    t.Property("localRotation", &Transform::LocalRotation, &Transform::SetLocalRotation);
    // Writes the same quaternion as localRotation, so whichever is applied last wins.
    t.Property("localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles);
    t.Property("localScale", &Transform::LocalScale, &Transform::SetLocalScale);
}

Mat4 Transform::LocalMatrix() const {
    Mat4 m = glm::mat4_cast(localRotation_);
    // Scaling the columns of the rotation matrix equals rotation times scale, so a point is scaled
    // first, then rotated, then moved.
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = Vec4(localPosition_, 1.0f);
    return m;
}

Mat4 Transform::LocalToWorldMatrix() const {
    Mat4 m = LocalMatrix();
    // Each ancestor goes on the left: with an unrotated parent at x 10 and scale 2, a local x of 3
    // ends at 10 + 2 * 3 = 16.
    for (const Transform* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
    return m;
}

// Needs nonzero scale factors along the whole chain, as otherwise there is no inverse.
Mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vec3 Transform::Position() const {
    if (!parent_) return localPosition_;
    return Vec3(parent_->LocalToWorldMatrix() * Vec4(localPosition_, 1.0f));
}

void Transform::SetPosition(const Vec3& world) {
    if (!parent_) {
        localPosition_ = world;
        return;
    }
    localPosition_ = Vec3(parent_->WorldToLocalMatrix() * Vec4(world, 1.0f));
}

Quat Transform::Rotation() const {
    Quat q = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return Math::NormalizeSafe(q);
}

void Transform::SetRotation(const Quat& world) {
    Quat w = Math::NormalizeSafe(world);
    localRotation_ = parent_ ? Math::NormalizeSafe(glm::inverse(parent_->Rotation()) * w) : w;
}

// Multiplies per axis and ignores rotation, so under an unevenly scaled parent a rotated child
// gets only an approximation.
Vec3 Transform::LossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(WorldToLocalMatrix() * Vec4(world, 1.0f));
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
    Vec3 dir = worldTarget - Position();
    if (glm::length(dir) < 1e-7f) return;
    SetRotation(Math::LookRotation(dir, worldUp));
}

void Transform::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
    Quat r = Math::FromEuler(eulerDegrees);
    // A turn in world space multiplies on the left, one about the transform's own axes on the
    // right.
    if (worldSpace)
        SetRotation(r * Rotation());
    else
        localRotation_ = Math::NormalizeSafe(localRotation_ * r);
}

void Transform::Translate(const Vec3& delta, bool worldSpace) {
    // A local delta is turned but not scaled, so its length holds in world units.
    SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}

Transform* Transform::GetChild(size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Skips empty parts, so "a//b" finds the same as "a/b"; an empty path returns this
        // transform.
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* child : current->children_)
            if (child->Owner().Name() == name && !child->Owner().DestroyPending()) {
                next = child;
                break;
            }
        // Only the first live child of a name is followed; a later namesake is not tried.
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>();
    if (!parent_) {
        const auto& roots = Owner().GetRuntime().Roots();
        auto it = std::find(roots.begin(), roots.end(), &Owner());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        Runtime& rt = Owner().GetRuntime();
        rt.DetachRoot(Owner());
        rt.AddRoot(Owner(), index);
        return;
    }
    auto& list = parent_->children_;
    list.erase(std::find(list.begin(), list.end(), this));
    // The transform is already out of the list, so index counts the others: moving A to 1 in A, B,
    // C gives B, A, C.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    // A transform cannot become its own descendant.
    if (parent && parent->IsChildOf(*this)) return;
    // Read while the old parent still applies; the setters below then convert through the new one.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    Runtime& rt = Owner().GetRuntime();
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::find(list.begin(), list.end(), this));
    } else {
        rt.DetachRoot(Owner());
    }
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    else
        rt.AddRoot(Owner());
    if (keepWorldPose) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent_ ? parent_->LossyScale() : Vec3(1.0f);
        // World scale 6 under a parent scale of 2 gives 3; a zero parent scale keeps the world
        // value instead of dividing by it.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = Vec3(safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                           safeDiv(worldScale.z, ps.z));
    }
    OnParentChanged();
    Owner().RefreshActiveInHierarchy();
}

}  // namespace engine

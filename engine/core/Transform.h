/*
 * Holds a local pose and the links to parent and children, from which world positions, rotations,
 * directions and matrices are derived on request. Nothing is cached, so a change to an ancestor
 * shows in the next world read, at a cost that grows with depth. Euler angles are converted to and
 * from the one stored quaternion.
 */
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

template <class T>
class TypeBuilder;

// Position, rotation and scale of a scene object, and its place in the hierarchy.
class Transform : public Component {
  public:
    Transform() = default;
    ~Transform() override = default;
    static void Describe(TypeBuilder<Transform>& t);

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p) { localPosition_ = p; }
    Quat LocalRotation() const { return localRotation_; }
    // Normalized because LocalMatrix and the direction helpers expect a unit quaternion.
    void SetLocalRotation(const Quat& q) { localRotation_ = Math::NormalizeSafe(q); }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s) { localScale_ = s; }
    Vec3 LocalEulerAngles() const { return Math::ToEuler(localRotation_); }
    // The angles themselves are not kept: 370 degrees about one axis is stored as the same
    // orientation as 10.
    void SetLocalEulerAngles(const Vec3& degrees) { localRotation_ = Math::FromEuler(degrees); }

    Vec3 Position() const;
    void SetPosition(const Vec3& world);
    Quat Rotation() const;
    void SetRotation(const Quat& world);
    Vec3 EulerAngles() const { return Math::ToEuler(Rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(Math::FromEuler(degrees)); }
    Vec3 LossyScale() const;

    Mat4 LocalMatrix() const;
    Mat4 LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const;

    // Local +Z is forward, +Y up and +X right; scale plays no part, so the results have unit
    // length.
    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const {
        return glm::inverse(Rotation()) * world;
    }
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;

    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));
    void LookAt(const Transform& target, const Vec3& worldUp = Vec3(0, 1, 0)) {
        LookAt(target.Position(), worldUp);
    }
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void Translate(const Vec3& delta, bool worldSpace = false);

    // Hierarchy.
    Transform* Parent() const { return parent_; }
    void SetParent(Transform* parent, bool keepWorldPose = true);
    size_t ChildCount() const { return children_.size(); }
    Transform* GetChild(size_t index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    // Child by path of names ("Arrow/Arrow"); direct children only for a single name.
    Transform* Find(std::string_view path) const;
    // True for the transform itself too, which is what lets SetParent refuse a transform as its
    // own parent.
    bool IsChildOf(const Transform& other) const;
    Transform& Root();
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Far beyond any real child count; under a parent, SetSiblingIndex clamps it to the end of the
    // list.
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

  protected:
    // Called after the parent changed, for transforms that lay themselves out.
    virtual void OnParentChanged() {}

  private:
    friend class SceneObject;
    friend class Runtime;

    Vec3 localPosition_{0.0f};
    // The identity rotation, with w first.
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    // Not owning. An entry in the parent's children_ must match it, so change both together.
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine

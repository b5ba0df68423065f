/*
 * Computes rectangles from the parent's size, the anchors, the size delta and the pivot, each time
 * they are asked for. Only the local position is stored, and the anchored position is its offset
 * from a reference point between the anchors. The setters for anchors, pivot and size therefore
 * save the anchored positions of the subtree, make the change and write them back as new local
 * positions.
 */
#include "engine/canvas/RectTransform.h"

#include <vector>

#include "engine/core/TypeBuilder.h"

namespace engine {

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Inherit<Transform>();
    t.Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin);
    t.Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax);
    t.Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot);
    t.Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta);
    t.Property("anchoredPosition", &RectTransform::AnchoredPosition,
               &RectTransform::SetAnchoredPosition);
}

RectTransform::Rect RectTransform::ParentRect() const {
    // A missing or plain parent gives a zero rectangle, so the size is then the size delta alone.
    if (auto* p = dynamic_cast<const RectTransform*>(Parent())) return p->GetRect();
    return {};
}

RectTransform::Rect RectTransform::GetRect() const {
    Rect parent = ParentRect();
    // A parent 200 wide, anchors 0.25 and 0.75 and a size delta of 10 give 200 * 0.5 + 10 = 110;
    // with a pivot of 0.5, x is -55.
    Vec2 size = parent.Size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vec2 RectTransform::AnchorReference(const Rect& parent) const {
    Vec2 lo = parent.Min() + parent.Size() * anchorMin_;
    Vec2 hi = parent.Min() + parent.Size() * anchorMax_;
    // The pivot picks the point between the two anchors; when they coincide it has no effect.
    return lo + (hi - lo) * pivot_;
}

Vec2 RectTransform::AnchoredPosition() const {
    Vec3 p = LocalPosition();
    return Vec2(p.x, p.y) - AnchorReference(ParentRect());
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    Vec2 at = AnchorReference(ParentRect()) + v;
    SetLocalPosition(Vec3(at, LocalPosition().z));
}

namespace {
void CollectAnchored(RectTransform& r, std::vector<std::pair<RectTransform*, Vec2>>& out) {
    out.emplace_back(&r, r.AnchoredPosition());
    // The walk ends at plain transforms, since rectangles below them measure against an empty
    // parent and do not depend on this one.
    for (Transform* c : r.Children())
        if (auto* k = dynamic_cast<RectTransform*>(c)) CollectAnchored(*k, out);
}
}  // namespace

template <class F>
void RectTransform::ChangeKeepingLayout(F&& change) {
    // The whole subtree is read before the change: a child's rectangle may depend on ours.
    std::vector<std::pair<RectTransform*, Vec2>> saved;
    CollectAnchored(*this, saved);
    change();
    // The order does not matter: the reference point depends on rectangle sizes and pivots, not on
    // other local positions.
    for (auto& [r, a] : saved) r->SetAnchoredPosition(a);
}

void RectTransform::SetAnchorMin(Vec2 v) {
    ChangeKeepingLayout([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(Vec2 v) {
    ChangeKeepingLayout([&] { anchorMax_ = v; });
}
void RectTransform::SetPivot(Vec2 v) {
    ChangeKeepingLayout([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(Vec2 v) {
    ChangeKeepingLayout([&] { sizeDelta_ = v; });
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis != 0 && axis != 1) return;
    Rect parent = ParentRect();
    Vec2 d = sizeDelta_;
    // Solves GetRect's size formula for the size delta: a width of 150 in a parent of 200 with
    // anchors 0 and 1 needs -50.
    d[axis] = size - parent.Size()[axis] * (anchorMax_[axis] - anchorMin_[axis]);
    SetSizeDelta(d);
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    Rect r = GetRect();
    Mat4 m = LocalToWorldMatrix();
    auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0.0f, 1.0f)); };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height),
            at(r.x + r.width, r.y)};
}

}  // namespace engine

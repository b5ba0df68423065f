#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

// A rectangle within its parent rectangle. The local position stays the one truth: the
// anchored position is read from it, so code that moves the transform moves the rectangle.
// Changing anchors, pivot or size keeps the anchored position; a parent's size change keeps
// the children's anchored positions.
class RectTransform : public Transform {
  public:
    // Local rectangle relative to the pivot (x, y = lower-left corner; w, h = size).
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        Vec2 Min() const { return {x, y}; }
        Vec2 Max() const { return {x + width, y + height}; }
        Vec2 Size() const { return {width, height}; }
        Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
        bool Contains(Vec2 p) const {
            return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
        }
    };

    static void Describe(TypeBuilder<RectTransform>& t);

    Vec2 AnchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vec2 v);
    Vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vec2 v);
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 v);
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 v);
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 v);
    // Sets the size along one axis (0 = x, 1 = y) whatever the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    Rect GetRect() const;
    // Corners in world space: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec3, 4> GetWorldCorners() const;
    // The parent's rectangle, or an empty one at the origin when the parent is no rectangle.
    Rect ParentRect() const;

  private:
    // Keeps children's anchored positions across a change of this rectangle.
    template <class F>
    void ChangeKeepingLayout(F&& change);
    Vec2 AnchorReference(const Rect& parent) const;

    Vec2 anchorMin_{0.5f};
    Vec2 anchorMax_{0.5f};
    Vec2 pivot_{0.5f};
    Vec2 sizeDelta_{100.0f};
};

}  // namespace engine

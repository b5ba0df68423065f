#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera;
class Canvas;
class Mesh;
class RectTransform;
class Texture;
template <class T>
class TypeBuilder;

// Something a canvas draws in a rectangle: a colour, whether ray casts may hit it, and its
// geometry in the rectangle's local space (pivot at the origin).
class Graphic : public Component {
  public:
    static void Describe(TypeBuilder<Graphic>& t);

    Color color{1.0f};
    bool raycastTarget = true;

    RectTransform* GetRectTransform() const;
    // The nearest canvas at or above this object.
    Canvas* GetCanvas() const;
    // Draw order within the canvas (set when the canvas collects its graphics).
    int Depth() const { return depth_; }
    void SetDepth(int depth) { depth_ = depth; }

    // A state colour laid over `color` by selectables (highlight, press).
    Color Tint() const { return tint_; }
    void SetTint(Color tint) { tint_ = tint; }
    // An extra alpha for showing and hiding without touching `color` (a toggle's mark).
    float Fade() const { return fade_; }
    void SetFade(float alpha) { fade_ = alpha; }
    // color x tint x fade x the alpha of the canvas groups above.
    Color DrawColor() const;

    // Appends this graphic's triangles (positions in the rectangle's local space, uvs,
    // colours) to `mesh`.
    virtual void PopulateMesh(Mesh& mesh) const;
    virtual std::shared_ptr<const Texture> MainTexture() const { return nullptr; }
    // Fine hit test after the rectangle test; true by default.
    virtual bool Raycast(Vec2 localPoint) const;

    // A graphic lives in a rectangle: a plain transform is swapped for one.
    void OnCreated() override;

  protected:
    // A rectangle with uvs spanning `uv` (x, y, w, h) in `c`.
    static void AddQuad(Mesh& mesh, Vec2 min, Vec2 max, Vec4 uv, Color c);

  private:
    Color tint_{1.0f};
    float fade_ = 1.0f;
    int depth_ = 0;
};

}  // namespace engine

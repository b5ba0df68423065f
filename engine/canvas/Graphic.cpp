/*
 * Base behaviour of things drawn on a canvas: it ensures a rectangle transform, combines the
 * colour layers and builds a plain quad. PopulateMesh takes the rectangle and the final colour and
 * passes them to AddQuad, which appends to the mesh it is given. Nothing is cleared, so several
 * quads can share one mesh.
 */
#include "engine/canvas/Graphic.h"

#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Mesh.h"

namespace engine {

void Graphic::Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::GetRectTransform() const {
    return dynamic_cast<RectTransform*>(&GetTransform());
}

Canvas* Graphic::GetCanvas() const { return Owner().GetComponentInParent<Canvas>(); }

Color Graphic::DrawColor() const {
    Color c = color * tint_;
    // Fade and group alpha touch only the alpha: an alpha of 1 with fade 0.5 under a 0.5 group
    // gives 0.25.
    c.a *= fade_ * CanvasGroup::GroupAlpha(Owner());
    return c;
}

void Graphic::OnCreated() {
    if (!dynamic_cast<RectTransform*>(&GetTransform())) Owner().UseTransform<RectTransform>();
}

bool Graphic::Raycast(Vec2) const { return true; }

void Graphic::AddQuad(Mesh& mesh, Vec2 min, Vec2 max, Vec4 uv, Color c) {
    // Indices count from the vertices already present. A second quad starts at 4 and adds 4, 5, 6
    // and 4, 6, 7.
    auto base = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.push_back(Vec3(min.x, min.y, 0.0f));
    mesh.positions.push_back(Vec3(min.x, max.y, 0.0f));
    mesh.positions.push_back(Vec3(max.x, max.y, 0.0f));
    mesh.positions.push_back(Vec3(max.x, min.y, 0.0f));
    // The z and w of uv are a size, not a far corner: (0.5, 0, 0.5, 1) spans u from 0.5 to 1.
    mesh.uvs.push_back(Vec2(uv.x, uv.y));
    mesh.uvs.push_back(Vec2(uv.x, uv.y + uv.w));
    mesh.uvs.push_back(Vec2(uv.x + uv.z, uv.y + uv.w));
    mesh.uvs.push_back(Vec2(uv.x + uv.z, uv.y));
    for (int i = 0; i < 4; ++i) {
        mesh.colors.push_back(c);
        mesh.normals.push_back(Vec3(0.0f, 0.0f, -1.0f));
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
}

void Graphic::PopulateMesh(Mesh& mesh) const {
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    RectTransform::Rect r = rt->GetRect();
    AddQuad(mesh, r.Min(), r.Max(), Vec4(0, 0, 1, 1), DrawColor());
}

}  // namespace engine

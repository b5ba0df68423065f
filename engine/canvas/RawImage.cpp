/*
 * Draws one quad over the component's rectangle, with uvRect passed as its texture area and
 * DrawColor as its colour; without a RectTransform it adds no geometry.
 */
#include "engine/canvas/RawImage.h"

#include "engine/canvas/RectTransform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

void RawImage::Describe(TypeBuilder<RawImage>& t) {
    t.Inherit<Graphic>();
    t.Field("texture", &RawImage::texture);
    t.Field("uvRect", &RawImage::uvRect);
}

void RawImage::PopulateMesh(Mesh& mesh) const {
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    RectTransform::Rect r = rt->GetRect();
    AddQuad(mesh, r.Min(), r.Max(), uvRect, DrawColor());
}

}  // namespace engine

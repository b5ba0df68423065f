/*
 * Builds the mesh for a picture shown whole or in part. A whole or linear fill is a single quad,
 * while a radial one is a fan of triangles around the centre. In both partial cases the texture
 * coordinates are cut along with the shape, so filling reveals the picture rather than squeezing
 * it.
 */
#include "engine/canvas/UiImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/canvas/RectTransform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

void UiImage::Describe(TypeBuilder<UiImage>& t) {
    t.Inherit<Graphic>();
    t.Field("sprite", &UiImage::sprite);
    t.Field("type", &UiImage::type);
    t.Field("fillMethod", &UiImage::fillMethod);
    t.Field("fillOrigin", &UiImage::fillOrigin);
    t.Field("fillClockwise", &UiImage::fillClockwise);
    t.Property("fillAmount", &UiImage::FillAmount, &UiImage::SetFillAmount);
    t.Method("SetFillAmount", &UiImage::SetFillAmount);
}

void UiImage::SetFillAmount(float amount) {
    // NaN and infinities become 0, so the mesh code can count on a fraction from 0 to 1.
    fillAmount_ = std::isfinite(amount) ? Math::Clamp01(amount) : 0.0f;
}

void UiImage::PopulateMesh(Mesh& mesh) const {
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    RectTransform::Rect r = rt->GetRect();
    Color c = DrawColor();
    if (type != Type::kFilled) {
        AddQuad(mesh, r.Min(), r.Max(), Vec4(0, 0, 1, 1), c);
        return;
    }
    if (fillAmount_ <= 0.0f) return;
    if (fillMethod == FillMethod::kRadial360)
        AddRadialFill(mesh, r.Min(), r.Max(), c);
    else
        AddLinearFill(mesh, r.Min(), r.Max(), c);
}

void UiImage::AddLinearFill(Mesh& mesh, Vec2 min, Vec2 max, Color c) const {
    int axis = fillMethod == FillMethod::kVertical ? 1 : 0;
    float a = fillAmount_;
    Vec4 uv(0, 0, 1, 1);
    // Measured before either end moves, as both branches scale the full length.
    float length = max[axis] - min[axis];
    // Origin 0 fills from the left (bottom), 1 from the right (top).
    if (fillOrigin == 1) {
        // At a quarter fill of 0 to 200 from the far end, the quad covers 150 to 200 and the
        // texture 0.75 to 1.
        min[axis] = max[axis] - length * a;
        uv[axis] = 1.0f - a;
    } else {
        max[axis] = min[axis] + length * a;
    }
    uv[axis + 2] = a;
    AddQuad(mesh, min, max, uv, c);
}

void UiImage::AddRadialFill(Mesh& mesh, Vec2 min, Vec2 max, Color c) const {
    Vec2 centre = (min + max) * 0.5f;
    Vec2 half = (max - min) * 0.5f;
    // An empty rectangle has no area to draw, and uvOf would divide by zero.
    if (half.x <= 0.0f || half.y <= 0.0f) return;
    constexpr float kTwoPi = 2.0f * Math::kPi;
    // Origins: 0 bottom, 1 right, 2 top, 3 left.
    static constexpr float kOriginAngles[4] = {-0.5f * Math::kPi, 0.0f, 0.5f * Math::kPi,
                                               Math::kPi};
    float start = kOriginAngles[std::clamp(fillOrigin, 0, 3)];
    float dir = fillClockwise ? -1.0f : 1.0f;
    float sweep = fillAmount_ * kTwoPi;

    // Sweep positions of the corners the arc passes, between its two ends.
    std::vector<float> stops = {0.0f};
    // The corner angle depends on the aspect ratio: 45 degrees for a square, less for a wide
    // rectangle.
    float ca = std::atan2(half.y, half.x);
    for (float corner : {ca, Math::kPi - ca, -Math::kPi + ca, -ca}) {
        // fmod keeps the sign, hence the shift into one positive turn. Clockwise from the top, a
        // square's corner at 45 degrees lies at sweep 45, and the one at 135 degrees at 315.
        float s = std::fmod(dir * (corner - start), kTwoPi);
        if (s < 0.0f) s += kTwoPi;
        // The margin drops corners that coincide with an end of the arc and would add slivers of
        // no area.
        if (s > 1e-6f && s < sweep - 1e-6f) stops.push_back(s);
    }
    std::sort(stops.begin(), stops.end());
    // Appending after the sort keeps the order, since each stop kept so far is below the sweep.
    stops.push_back(sweep);

    auto boundary = [&](float s) {
        float angle = start + dir * s;
        Vec2 d(std::cos(angle), std::sin(angle));
        // A ray almost parallel to a pair of edges gets infinity for them, so the other pair
        // decides where it ends.
        float tx = std::fabs(d.x) > 1e-7f ? half.x / std::fabs(d.x) : INFINITY;
        float ty = std::fabs(d.y) > 1e-7f ? half.y / std::fabs(d.y) : INFINITY;
        return centre + d * std::min(tx, ty);
    };
    auto uvOf = [&](Vec2 p) { return (p - min) / (max - min); };
    // The mesh may already hold vertices, so indices count from its current size.
    auto base = static_cast<std::uint32_t>(mesh.positions.size());
    auto push = [&](Vec2 p) {
        mesh.positions.push_back(Vec3(p, 0.0f));
        mesh.uvs.push_back(uvOf(p));
        mesh.colors.push_back(c);
        mesh.normals.push_back(Vec3(0.0f, 0.0f, -1.0f));
    };
    push(centre);
    for (float s : stops) push(boundary(s));
    // A fan from the centre; each piece between stops lies on one edge, so it is exact.
    for (size_t i = 1; i < stops.size(); ++i) {
        // The centre is at base, so stop i - 1 is vertex a and stop i is a + 1. A quarter of a
        // square from the top has stops at 0, 45 and 90 degrees and gives two triangles.
        std::uint32_t a = base + static_cast<std::uint32_t>(i);
        // Clockwise seen from the front, whichever way the arc runs.
        if (fillClockwise) {
            mesh.indices.insert(mesh.indices.end(), {base, a, a + 1});
        } else {
            mesh.indices.insert(mesh.indices.end(), {base, a + 1, a});
        }
    }
}

}  // namespace engine

#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"

namespace engine {

template <class T>
class TypeBuilder;
class CameraView;
class Mesh;

// Something a camera draws for its object. Drawn while it is enabled and its object active.
class Renderer : public Component {
  public:
    static void Describe(TypeBuilder<Renderer>& t);

    // The shared material (an asset, changes reach every renderer using it). Null draws with
    // a plain white lit material.
    std::shared_ptr<Material> material;
    // Whether it casts the main light's shadow (when lit and opaque). A room's own walls and
    // ceiling do not, or the light could never reach inside.
    bool castShadows = true;

    // This renderer's own material: a copy of the shared one made on first call, kept after.
    Material& GetMaterial();
    bool HasMaterialInstance() const { return instance_ != nullptr; }
    const std::shared_ptr<Material>& GetSharedMaterial() const { return material; }
    // Also drops this renderer's own instance, so the new material shows.
    void SetSharedMaterial(std::shared_ptr<Material> shared);
    // What draws: the own instance when made, else the shared material (may be null).
    const Material* DrawingMaterial() const;

    // World-space bounds used for culling and sorting.
    virtual Bounds WorldBounds() const;
    // Draws into the view; the base draws nothing.
    virtual void Render(const CameraView& view);

    void OnEnabled() override;
    void OnDisabled() override;

  protected:
    // The one way a renderer's mesh is drawn, with the material it draws with (plain white
    // lit when it has none) at its object's place: a kept mesh, or one posed for this frame.
    void DrawMesh(const CameraView& view, const std::shared_ptr<const Mesh>& kept) const;
    void DrawMesh(const CameraView& view, const Mesh& streamed) const;
    // A box in this object's space as a box in the world, round its eight corners.
    Bounds ToWorld(const Bounds& local) const;

  private:
    std::shared_ptr<Material> instance_;
};

}  // namespace engine

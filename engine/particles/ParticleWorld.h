#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/CameraView.h"
#include "engine/render/DrawSource.h"

namespace engine {

class Runtime;
class ParticleSystem;
class RenderSystem;

// Simulates the run's active particle systems once a frame (in the clip step) and draws
// them as camera-facing quads in every camera whose mask holds their layer.
class ParticleWorld : public DrawSource {
  public:
    explicit ParticleWorld(Runtime& runtime);
    ~ParticleWorld() override;
    ParticleWorld(const ParticleWorld&) = delete;
    ParticleWorld& operator=(const ParticleWorld&) = delete;

    void Add(ParticleSystem* system);
    void Remove(ParticleSystem* system);
    size_t SystemCount() const;
    void Step(float dt);

    void Draw(const CameraView& view) override;
    int DrawOrder() const override { return 100; }  // after opaque scene content

  private:
    void ConnectRenderer();

    Runtime& runtime_;
    int hookId_ = 0;
    RenderSystem* renderer_ = nullptr;
    std::vector<ParticleSystem*> systems_;
    std::vector<QuadVertex> scratch_;
};

}  // namespace engine

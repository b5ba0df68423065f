/*
 * Checks that a single particle is drawn for the right cameras and lands on the right pixels. Both
 * tests build cameras and a one-particle burst through the fixture class, step the runtime once
 * and then read the result. The first reads draw counts per camera; the second reads real pixels,
 * so it sets up the headless target before stepping.
 */
#include "engine/core/SceneObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;

namespace {

class ParticlesDrawTest : public EngineFixture {
  protected:
    Camera& MakeCamera(float depth, LayerMask mask) {
        auto& cam = rt().CreateObject("Cam").AddComponent<Camera>();
        cam.depth = depth;
        cam.cullingMask = mask;
        cam.clearMode = CameraClear::kSolidColor;
        cam.backgroundColor = Color(0, 0, 0, 1);
        return cam;
    }
    // With an emission rate of zero, Emit(1) is the sole source of particles, and zero start speed
    // gives the particle no motion of its own. Size is set before Emit because a particle takes it
    // at birth.
    ParticleSystem& MakeBurst(const Vec3& at, int layer) {
        SceneObject& o = rt().CreateObject("Burst");
        o.SetLayer(layer);
        o.GetTransform().SetPosition(at);
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.emissionRate = 0;
        ps.startSpeed = 0;
        ps.startSize = 2;
        ps.startColor = Color(1, 0, 0, 1);
        ps.Emit(1);
        return ps;
    }
};

TEST_F(ParticlesDrawTest, DrawsOnlyInCamerasWhoseMaskHoldsItsLayer) {
    auto& render = rt().Get<RenderSystem>();  // null backend: draws are counted
    MakeCamera(0, LayerMask{});
    // Clearing bit 3 leaves out the burst's layer, while the default mask above includes it.
    MakeCamera(1, LayerMask{~(1u << 3)});
    MakeBurst(Vec3(0, 0, 5), 3);
    rt().Step();
    const FrameStats& frame = render.LastFrame();
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].sourceDraws, 1);
    EXPECT_EQ(frame.cameras[1].sourceDraws, 0);
}

TEST_F(ParticlesDrawTest, BillboardShowsInFrontOfTheCamera) {
    auto& render = rt().Get<RenderSystem>();
    auto status = render.UseHeadless(64, 64);
    ASSERT_TRUE(status) << "cannot create a headless OpenGL ES 3.0 context: " << status.Error();
    MakeCamera(0, LayerMask{});
    MakeBurst(Vec3(0, 0, 5), 0);
    rt().Step();
    Image frame = render.ReadFrame();
    ASSERT_EQ(frame.Width(), 64);
    glm::u8vec4 centre = frame.At(32, 32);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 40);
    EXPECT_EQ(frame.At(2, 2), glm::u8vec4(0, 0, 0, 255));
}

}  // namespace

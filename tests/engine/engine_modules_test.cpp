/*
 * Checks how a run is put together from its modules: their order, the services they provide, and
 * what a lookup does when a service is absent. Engine::CreateRun gives a run with the engine's
 * modules, while a bare Runtime has no render system. Find answers a missing service with null,
 * and Get ends the process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/canvas/CanvasDrawSource.h"
#include "engine/canvas/FontCache.h"
#include "engine/core/Runtime.h"
#include "engine/imgui/Gui.h"
#include "engine/input/Input.h"
#include "engine/particles/ParticleWorld.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

namespace {

// Keeps log output off stderr and puts the data directory under the test temp folder.
engine::RuntimeOptions Quiet() {
    engine::RuntimeOptions o;
    o.logToStderr = false;
    o.dataDir = testing::TempDir() + "/wasp-modules-test";
    return o;
}

// The module order is the order hooks run within a frame step (docs/architecture.md): a
// change here is a change of the frame order.
TEST(FrameOrderTest, EngineModulesInstallInFrameOrder) {
    auto run = engine::Engine::CreateRun(Quiet());
    EXPECT_EQ(run->ModuleNames(),
              (std::vector<std::string>{"input", "physics", "anim", "render", "model", "particles",
                                        "canvas", "imgui", "audio"}));
}

TEST(EngineModulesTest, EveryServiceExistsOnceTheRunIsBuiltWithNullBackends) {
    auto run = engine::Engine::CreateRun(Quiet());
    EXPECT_NE(run->Find<engine::Input>(), nullptr);
    EXPECT_NE(run->Find<engine::Physics>(), nullptr);
    EXPECT_NE(run->Find<engine::AnimationSystem>(), nullptr);
    EXPECT_NE(run->Find<engine::RenderSettings>(), nullptr);
    EXPECT_NE(run->Find<engine::ParticleWorld>(), nullptr);
    EXPECT_NE(run->Find<engine::FontCache>(), nullptr);
    EXPECT_NE(run->Find<engine::CanvasDrawSource>(), nullptr);
    EXPECT_NE(run->Find<engine::Gui>(), nullptr);
    EXPECT_NE(run->Find<engine::AudioSystem>(), nullptr);
    // Asserted, not just expected, because the next line uses the service through Get.
    ASSERT_NE(run->Find<engine::RenderSystem>(), nullptr);
    EXPECT_FALSE(run->Get<engine::RenderSystem>().HasGpu());
    // Stepping without a GPU must get through whole frames, not only construction.
    run->RunFrames(3);
}

TEST(EngineModulesDeathTest, GetOfAServiceWhoseModuleIsMissingStopsWithItsName) {
    engine::Runtime core(Quiet());
    EXPECT_EQ(core.Find<engine::RenderSystem>(), nullptr);
    // The statement runs in a child process whose stderr must match the text, so the message has
    // to appear there even with logToStderr off.
    EXPECT_DEATH(core.Get<engine::RenderSystem>(), "no service engine::RenderSystem");
}

}  // namespace

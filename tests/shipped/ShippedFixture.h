#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/RegisterAllTypes.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "platform/headpose/HeadTracking.h"
#include "platform/headpose/ManualHeadPose.h"
#include "ride/ControllCamera.h"
#include "tests/engine/EngineFixture.h"
#include "tests/platform/RunModules.h"
#include "vr/NewLensCorrection.h"
#include "vr/VRCamera.h"
#include "vr/ZelkorController.h"

// The scenes of assets/build.json with every type of the system, a phone with a gyroscope and
// a head turned by hand (or by the autopilot).
class ShippedFixture : public EngineFixture {
  protected:
    // A phone's pace of frames, exact in binary.
    static constexpr float kStep = 1.0f / 32.0f;

    void SetUp() override {
        EngineFixture::SetUp();
        runtime_.reset();
        engine::RuntimeOptions o;
        o.assetsDir = RealAssets();
        o.dataDir = DataDir();
        o.logToStderr = false;
        o.fixedRawStep = kStep;
        o.screenWidth = 640;
        o.screenHeight = 360;
        runtime_ = std::make_unique<engine::Runtime>(o, RunModules());
        log_ = std::make_shared<engine::CaptureLogSink>();
        runtime_->GetLog().AddSink(log_);
        Prepare();
    }
    void Prepare() {
        app::RegisterAllTypes(rt().Types());
        input = std::make_shared<engine::ScriptedInput>();
        input->SetGyroPresent(true);
        input->SetAcceleration({0, -1, 0});
        rt().Get<engine::Input>().SetSource(input);
        pose = std::make_shared<platform::ManualHeadPose>();
        rt().Get<platform::HeadTracking>().SetSource(pose);
        const engine::Status built = rt().Scenes().LoadBuildList();
        ASSERT_TRUE(built) << built.Error();
    }
    static std::string RealAssets() {
        if (const char* env = std::getenv("WASP_ASSETS")) return env;
        return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "assets").string();
    }

    // The VR rigs of the active scene.
    std::vector<vr::VRCamera*> Rigs() { return rt().FindObjectsOfType<vr::VRCamera>(); }
    // The two half-width eye cameras of a rig, left first (empty when the rig has no pair).
    static std::vector<engine::Camera*> Eyes(vr::VRCamera& rig) {
        std::vector<engine::Camera*> eyes;
        for (auto* lens : rig.Owner().GetComponentsInChildren<vr::NewLensCorrection>())
            if (auto* cam = lens->Owner().GetComponent<engine::Camera>())
                if (cam->Rect().z <= 0.5f) eyes.push_back(cam);
        if (eyes.size() == 2 &&
            eyes[0]->GetTransform().LocalPosition().x > eyes[1]->GetTransform().LocalPosition().x)
            std::swap(eyes[0], eyes[1]);
        return eyes;
    }
    // Empty when the pair matches in everything the viewer could tell apart; else what differs.
    static std::string EyeMismatch(vr::VRCamera& rig) {
        const auto eyes = Eyes(rig);
        if (eyes.size() != 2) return std::to_string(eyes.size()) + " eye cameras";
        const engine::Camera& l = *eyes[0];
        const engine::Camera& r = *eyes[1];
        std::string out;
        auto differ = [&](bool bad, const std::string& what) {
            if (bad) out += what + "; ";
        };
        differ(l.FieldOfView() != r.FieldOfView(), "field of view " +
                                                       std::to_string(l.FieldOfView()) + " vs " +
                                                       std::to_string(r.FieldOfView()));
        differ(l.clearMode != r.clearMode, "clear mode");
        differ(l.backgroundColor != r.backgroundColor, "background colour");
        differ(!(l.cullingMask == r.cullingMask), "culling mask");
        differ(l.nearClip != r.nearClip || l.farClip != r.farClip, "clip planes");
        differ(l.depth != r.depth, "depth");
        differ(
            std::abs(l.Rect().z - r.Rect().z) > 1e-5f || std::abs(l.Rect().w - r.Rect().w) > 1e-5f,
            "viewport size");
        // Mirror images about the screen's centre line.
        differ(std::abs(l.Rect().x + l.Rect().z + r.Rect().x - 1.0f) > 1e-4f ||
                   std::abs(l.Rect().y - r.Rect().y) > 1e-5f,
               "viewports not mirrored");
        const engine::Vec3 pl = l.GetTransform().LocalPosition();
        const engine::Vec3 pr = r.GetTransform().LocalPosition();
        differ(l.GetTransform().Parent() != r.GetTransform().Parent(), "different parents");
        differ(!(pl.x < 0 && std::abs(pl.x + pr.x) < 1e-5f && std::abs(pl.y - pr.y) < 1e-5f &&
                 std::abs(pl.z - pr.z) < 1e-5f),
               "not symmetric about the head");
        differ(
            glm::dot(l.GetTransform().LocalRotation(), r.GetTransform().LocalRotation()) < 0.99999f,
            "eyes turned differently");
        return out;
    }

    // Loads a scene of the build and runs a few frames, so rigs are up and first runs done.
    bool Enter(int buildIndex, int frames = 3) {
        if (!rt().Scenes().LoadSceneNow(buildIndex)) return false;
        rt().RunFrames(frames);
        return true;
    }
    int BuildIndexOf(const std::string& name) {
        const auto& list = rt().Scenes().BuildList();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name) return static_cast<int>(i);
        ADD_FAILURE() << "no scene " << name << " in the build";
        return -1;
    }
    // The autopilot's look for one frame, then the frame.
    void AutopilotStep() {
        app::Autopilot().Step(rt(), *pose, kStep);
        rt().Step();
    }

    std::shared_ptr<engine::ScriptedInput> input;
    std::shared_ptr<platform::ManualHeadPose> pose;
};

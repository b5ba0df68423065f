/*
 * Gives VR tests a runtime that needs no headset: assets written on the spot, a scripted source
 * behind Input and a hand-set one behind HeadTracking. SetUp builds the engine fixture first and
 * then runs Prepare on its runtime; Restart does the same for a fresh runtime in the middle of a
 * test. MakeRig then builds the object tree the VR camera works on and hands back pointers into
 * it.
 */
#pragma once

#include <memory>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "localization/RegisterTypes.h"
#include "platform/headpose/HeadTracking.h"
#include "platform/headpose/ManualHeadPose.h"
#include "tests/engine/EngineFixture.h"
#include "tests/platform/RunModules.h"
#include "vr/NewLensCorrection.h"
#include "vr/RegisterTypes.h"
#include "vr/VRCamera.h"

// A runtime with the VR types, the rig's resources, scripted input that reports a gyroscope
// and a head turned by hand.
class VrFixture : public EngineFixture {
  protected:
    engine::ModuleList Modules() const override { return RunModules(); }
    void SetUp() override {
        EngineFixture::SetUp();
        Prepare();
    }
    // All of this belongs to one runtime, so it has to be repeated for each new one. The types are
    // registered before any of the JSON is loaded, since it names components such as VRSensor.
    void Prepare() {
        vr::RegisterTypes(rt().Types());
        localization::RegisterTypes(rt().Types());  // the shipped labels carry keys
        WriteAsset(
            "resources/ZelkorResources/VRSensor.json",
            R"({"objects": [{"id": 1, "name": "VRSensor", "components": [{"type": "VRSensor"}]}]})");
        WriteAsset("resources/ZelkorResources/VR_UI_dummyCamera.json",
                   R"({"objects": [{"id": 1, "name": "VR_UI_dummyCamera", "components": [
                       {"type": "Camera", "fields": {"clearMode": 0, "depth": -100}}]}]})");
        WriteAsset("resources/ZelkorResources/ZelkorUI_Coned.json",
                   R"({"objects": [{"id": 1, "name": "ZelkorUI_Coned"}]})");
        input = std::make_shared<engine::ScriptedInput>();
        input->SetGyroPresent(true);
        input->SetAcceleration({0, -1, 0});
        rt().Get<engine::Input>().SetSource(input);
        pose = std::make_shared<platform::ManualHeadPose>();
        rt().Get<platform::HeadTracking>().SetSource(pose);
    }
    // Pointers from an earlier MakeRig belong to the runtime being replaced, so call MakeRig again
    // afterwards.
    void Restart() {
        MakeRuntime();
        Prepare();
    }

    struct Rig {
        engine::SceneObject* root = nullptr;
        engine::SceneObject* head = nullptr;
        engine::Camera* left = nullptr;
        engine::Camera* right = nullptr;
        vr::VRCamera* camera = nullptr;
    };
    Rig MakeRig() {
        Rig r;
        r.root = &rt().CreateObject("Rig");
        r.head = &rt().CreateObject("VRCamera", &r.root->GetTransform());
        // The eyes sit 0.7 apart and split the screen: the left draws x from 0 to 0.5, the right
        // from 0.5 to 1.
        auto eye = [&](const char* name, float x, float rectX) {
            auto& o = rt().CreateObject(name, &r.head->GetTransform());
            o.GetTransform().SetLocalPosition({x, 0, 0});
            auto& cam = o.AddComponent<engine::Camera>();
            cam.viewportRect = {rectX, 0, 0.5f, 1};
            o.AddComponent<vr::NewLensCorrection>();
            return &cam;
        };
        r.left = eye("Left", -0.35f, 0.0f);
        r.right = eye("Right", 0.35f, 0.5f);
        auto& plane = rt().CreateObject("WarningPlane", &r.head->GetTransform());
        plane.SetActive(false);
        // Added last, when both eyes and the inactive WarningPlane already hang under the head, so
        // the component meets a finished tree.
        r.camera = &r.root->AddComponent<vr::VRCamera>();
        return r;
    }

    std::shared_ptr<engine::ScriptedInput> input;
    std::shared_ptr<platform::ManualHeadPose> pose;
};

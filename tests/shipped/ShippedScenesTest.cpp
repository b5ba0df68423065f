// Every scene of the build, loaded as the player loads it, checked on its live objects: the
// rig a rider looks through, the references the components need, nothing stuck over an eye.
#include <cmath>
#include <set>

#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "ride/FadeScript.h"
#include "ride/FanRotate.h"
#include "ride/Local_VR_UIpointer.h"
#include "ride/TimeScaler.h"
#include "ride/WhiteSphere.h"
#include "tests/shipped/ShippedFixture.h"
#include "vr/ChangeCameraEye.h"
#include "vr/VRCalibration.h"
#include "vr/VR_UIpointer.h"

namespace {

using engine::SceneObject;
using engine::Transform;
using engine::Vec3;

class ShippedScenes : public ShippedFixture {
  protected:
    // Whether `t` is `ancestor` or below it.
    static bool Below(const Transform* t, const Transform* ancestor) {
        for (; t; t = t->Parent())
            if (t == ancestor) return true;
        return false;
    }
    // Renderers that move with the head: under it, or on a marker that copies its pose.
    std::vector<engine::Renderer*> HeadLocked(vr::VRCamera& rig) {
        std::vector<engine::Renderer*> out;
        Transform* head = rig.vrCameraHeading();
        for (auto* r : rt().FindObjectsOfType<engine::Renderer>(true)) {
            bool locked = Below(&r->GetTransform(), head);
            for (auto* m : rt().FindObjectsOfType<ride::Local_VR_UIpointer>(true))
                locked |= Below(&r->GetTransform(), &m->GetTransform());
            for (auto* m : rt().FindObjectsOfType<vr::VR_UIpointer>(true))
                locked |= Below(&r->GetTransform(), &m->GetTransform());
            if (locked) out.push_back(r);
        }
        return out;
    }
    // The surfaces the rig's components put in the view on purpose.
    std::set<const SceneObject*> AllowedInView(vr::VRCamera& rig) {
        std::set<const SceneObject*> allowed;
        for (auto* f : rt().FindObjectsOfType<ride::FadeScript>(true))
            if (f->fadeObj) allowed.insert(f->fadeObj.Get());
        for (auto* w : rt().FindObjectsOfType<ride::WhiteSphere>(true))
            if (w->whiteSphere) allowed.insert(w->whiteSphere.Get());
        if (SceneObject* plane = rig.Owner().Find("VRCamera/WarningPlane")) allowed.insert(plane);
        return allowed;
    }
    void ExpectSceneInvariants(const std::string& scene) {
        SCOPED_TRACE("scene " + scene);
        for (vr::VRCamera* rig : Rigs()) {
            SCOPED_TRACE("rig " + rig->Owner().Name());
            EXPECT_EQ(EyeMismatch(*rig), "");
            for (engine::Camera* eye : Eyes(*rig))
                EXPECT_NE(eye->Owner().GetComponent<vr::ChangeCameraEye>(), nullptr)
                    << eye->Owner().Name() << " has no eye viewport";
            EXPECT_NE(rig->Owner().Find("VRCamera"), nullptr) << "head";
            EXPECT_NE(rig->Owner().Find("VRCamera/WarningPlane"), nullptr) << "warning plane";
            SceneObject* ui = rig->Owner().Find("VRCamera/VR_UI_dummyCamera");
            ASSERT_NE(ui, nullptr) << "UI camera";
            EXPECT_NE(ui->GetComponent<engine::Camera>(), nullptr);
            EXPECT_EQ(vr::ZelkorController::State().vrCamera.Get(), rig);

            const auto allowed = AllowedInView(*rig);
            const Vec3 eye = rig->vrCameraHeading()->Position();
            for (engine::Renderer* r : HeadLocked(*rig)) {
                const SceneObject* o = &r->Owner();
                bool ok = false;
                for (const SceneObject* a : allowed)
                    ok |= Below(&o->GetTransform(), &a->GetTransform());
                if (ok) continue;
                const engine::Bounds b = r->WorldBounds();
                const float radius = glm::length(b.Extents());
                const float distance = glm::length(b.Center() - eye);
                const float degrees = distance <= radius
                                          ? 180.0f
                                          : std::asin(radius / distance) * engine::Math::kRad2Deg;
                EXPECT_LT(degrees, 8.0f) << o->Name() << " covers " << degrees
                                         << " degrees of the view, moving with the head";
            }
        }
    }
};

TEST_F(ShippedScenes, EveryRigLooksThroughMatchedEyesWithNothingStuckOverThem) {
    const auto& build = rt().Scenes().BuildList();
    int rigs = 0;
    for (int i = 0; i < static_cast<int>(build.size()); ++i) {
        log_->Clear();
        ASSERT_TRUE(Enter(i)) << build[i].name;
        for (const auto& line : log_->Lines()) {
            // Loaded on its own, without the start scene's advert start-up having finished.
            if (line.text.find("Advertisement is Initialized False") != std::string::npos) continue;
            EXPECT_NE(line.level, engine::LogLevel::Error) << build[i].name << ": " << line.text;
        }
        rigs += static_cast<int>(Rigs().size());
        ExpectSceneInvariants(build[i].name);
    }
    EXPECT_GE(rigs, 2) << "the logo and the party scene carry rigs";
}

TEST_F(ShippedScenes, ThePartyNamesWhatItsComponentsNeed) {
    ASSERT_TRUE(rt().Scenes().LoadSceneNow(BuildIndexOf("party")));
    // As loaded, before any frame: the marker's renderers wait for its first show.
    auto* marker = rt().FindObjectOfType<ride::Local_VR_UIpointer>();
    ASSERT_NE(marker, nullptr);
    int markerRenderers = 0;
    for (auto* r : marker->Owner().GetComponentsInChildren<engine::Renderer>(true)) {
        ++markerRenderers;
        EXPECT_FALSE(r->Enabled()) << r->Owner().Name() << " authored enabled";
    }
    EXPECT_GE(markerRenderers, 2) << "a pointer and an arrow";
    rt().RunFrames(2);

    auto* director = rt().FindObjectOfType<ride::ControllCamera>();
    ASSERT_NE(director, nullptr);
    auto* rig = rt().FindObjectOfType<vr::VRCamera>();
    ASSERT_NE(rig, nullptr);
    const auto eyes = Eyes(*rig);
    ASSERT_EQ(eyes.size(), 2u);

    auto* scaler = rt().FindObjectOfType<ride::TimeScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(std::set<const engine::Camera*>({scaler->camera1.Get(), scaler->camera2.Get()}),
              std::set<const engine::Camera*>({eyes[0], eyes[1]}))
        << "the time scaler sets the field of view of both eyes";
    EXPECT_FLOAT_EQ(eyes[0]->FieldOfView(), scaler->fov1);

    EXPECT_EQ(director->UICam.Get(),
              &rig->Owner().Find("VRCamera/VR_UI_dummyCamera")->GetTransform());
    std::set<const engine::Camera*> masked;
    for (const auto& c : director->cameras) masked.insert(c.Get());
    EXPECT_EQ(masked, std::set<const engine::Camera*>({eyes[0], eyes[1]}));
    EXPECT_TRUE(director->helper && director->progressBar && director->restartObject &&
                director->waspAnimator && director->fan && director->DirectionLight &&
                director->candyEmotion && director->angryEmotion && director->cloud);
    for (const auto& key : director->keyObjs) {
        ASSERT_TRUE(key);
        EXPECT_NE(key->GetComponent<engine::Collider>(), nullptr) << key->Name();
        EXPECT_TRUE(director->startMask.Contains(key->Layer())) << key->Name();
    }
    // The rig carries the director's companions.
    for (auto* c : {static_cast<engine::Component*>(director->GetComponent<ride::FadeScript>()),
                    static_cast<engine::Component*>(director->GetComponent<ride::WhiteSphere>()),
                    static_cast<engine::Component*>(director->GetComponent<engine::ClipPlayer>())})
        EXPECT_NE(c, nullptr);
    // Marker children found, head found.
    EXPECT_TRUE(marker->aimUI && marker->arrowUI && marker->vrCameraHead);
    EXPECT_EQ(marker->vrCameraHead.Get(), rig->vrCameraHeading());

    // The white flash is a shell drawn from inside.
    auto* sphere = director->GetComponent<ride::WhiteSphere>();
    auto* filter = sphere->whiteSphere->GetComponent<engine::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(filter->mesh);
    EXPECT_EQ(filter->mesh->name, "mesh:sphere_inside");
}

TEST_F(ShippedScenes, ResourcesTheRigsLoadByPathExist) {
    for (const char* path : {"ZelkorResources/VRSensor", "ZelkorResources/VR_UI_dummyCamera",
                             "ZelkorResources/EventSystem", "ZelkorResources/ZelkorUI_Coned",
                             "ZelkorResources/JoystickSetup"}) {
        SceneObject* o = rt().GetResources().Instantiate(path);
        EXPECT_NE(o, nullptr) << path;
    }
    for (const auto& line : log_->Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    // The logo scene loads a scene of the build by name.
    ASSERT_TRUE(Enter(BuildIndexOf("logo")));
    auto* calibration = rt().FindObjectOfType<vr::VRCalibration>();
    ASSERT_NE(calibration, nullptr);
    EXPECT_GE(BuildIndexOf(calibration->LevelToLoad), 0);
}

// The whole ride with the autopilot: the eyes stay matched at every frame, and the marker
// reaches each next target from where the previous stage left the rider.
TEST_F(ShippedScenes, TheMarkerGuidesFromEveryStageEndAndTheEyesStayMatched) {
    ASSERT_TRUE(Enter(BuildIndexOf("party"), 1));
    auto* director = rt().FindObjectOfType<ride::ControllCamera>();
    auto* marker = rt().FindObjectOfType<ride::Local_VR_UIpointer>();
    auto* rig = rt().FindObjectOfType<vr::VRCamera>();
    ASSERT_TRUE(director && marker && rig);
    const int stages = static_cast<int>(director->keyObjs.size()) - 1;
    int shownPhases = 0;
    int mismatchFrames = 0;
    std::string firstMismatch;
    for (int part = 0; part <= stages; ++part) {
        SCOPED_TRACE("target " + director->keyObjs[part]->Name());
        // Where the previous stage left the rider (or the start), to the target.
        const float d = glm::length(director->keyObjs[part]->GetTransform().Position() -
                                    rig->vrCameraHeading()->Position());
        EXPECT_LT(d, marker->maxDistance) << "out of the marker's reach";
        bool shown = false;
        // The stage clips leave the rider facing the next target; a rider who looks elsewhere
        // (here 100 degrees to the right) is led back by the marker.
        pose->SetYawPitchRoll(pose->Yaw() + 100.0f, pose->Pitch());
        // Gaze phase: the autopilot turns to the target; the stage starts (or the exit loads).
        int frames = 0;
        for (; frames < 600 && !director->start && director->partNumber == part; ++frames) {
            AutopilotStep();
            if (rt().FindObjectOfType<ride::ControllCamera>() != director) break;  // exit loaded
            shown |= marker->visible;
            if (const std::string m = EyeMismatch(*rig); !m.empty() && mismatchFrames++ == 0)
                firstMismatch = m;
        }
        if (part == stages) {
            EXPECT_NE(rt().Scenes().ActiveSceneName(), "party") << "the exit loads the next scene";
            shownPhases += shown;
            break;
        }
        ASSERT_TRUE(director->start) << "stage " << part + 1 << " did not start";
        shownPhases += shown;
        for (frames = 0; frames < 2400 && director->start; ++frames) {
            AutopilotStep();
            if (const std::string m = EyeMismatch(*rig); !m.empty() && mismatchFrames++ == 0)
                firstMismatch = m;
        }
        ASSERT_FALSE(director->start) << "stage " << part + 1 << " did not end";
    }
    EXPECT_EQ(mismatchFrames, 0) << firstMismatch;
    EXPECT_EQ(shownPhases, stages + 1);
}

}  // namespace

/*
 * Sets up the stereo rig once in Init, then turns the head in OnLateUpdate by one of two paths,
 * chosen by noGyroscope. The gyroscope path takes pitch and roll from the sensor matrix but
 * accumulates its own yaw in rotationY, less a drift rate, gyroBias. That rate is the mean of a
 * ring of yaw-rate samples taken at rest and is refreshed by a repeating timer. EnableCompass and
 * InitCompassHeading tie the compass to rotationY through an offset that both paths can use. The
 * head stays untouched until Init has set vrCameraLocal.
 */
#include "vr/VRCamera.h"

#include <cmath>

#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "platform/java/JavaBridge.h"
#include "vr/ChangeCameraEye.h"
#include "vr/NewLensCorrection.h"
#include "vr/VRSensor.h"
#include "vr/ZelkorController.h"
#include "vr/ZelkorInput.h"

namespace vr {

using engine::Math;
using engine::Quat;
using engine::Vec3;

namespace {

// Zero counts as positive, so a factor taken from here never wipes out a product or a divisor.
float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

}  // namespace

void VRCamera::Describe(engine::TypeBuilder<VRCamera>& t) {
    t.Field("FPSupdateInterval", &VRCamera::FPSupdateInterval);
    t.Field("useAntiDrift", &VRCamera::useAntiDrift);
    t.Field("useCompassForAntiDrift", &VRCamera::useCompassForAntiDrift);
    t.Field("_useLensCorrection", &VRCamera::_useLensCorrection);
    t.Field("_distanceBetweenEyes", &VRCamera::_distanceBetweenEyes);
    t.Property("useLensCorrection", &VRCamera::useLensCorrection, &VRCamera::SetUseLensCorrection);
    t.Property("distanceBetweenEyes", &VRCamera::distanceBetweenEyes,
               &VRCamera::SetDistanceBetweenEyes);
    t.Method("Init", &VRCamera::Init);
    t.Method("EnableCompass", &VRCamera::EnableCompass);
    // The timers in this class name their targets with these same strings, so a renamed method has
    // to change in both places.
    t.Method("InitCompassHeading", &VRCamera::InitCompassHeading);
    t.Method("AddToGyroBiasArray", &VRCamera::AddToGyroBiasArray);
    t.Method("RecalculateGyroBias", &VRCamera::RecalculateGyroBias);
    t.Method("SensorCalibration", &VRCamera::SensorCalibration);
    t.Method("OffWarningPlane", &VRCamera::OffWarningPlane);
}

bool VRCamera::WarningOff() {
    return engine::Runtime::Current().ClassState<ClassWide>().warningOff;
}

// Both ends stay as they are. A yaw going from 359 to 1 gives 1 - 359 = -358, which becomes a turn
// of 2 degrees instead of nearly a full circle back.
float VRCamera::Wrap180(float d) {
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

void VRCamera::Init() {
    if (initialized) return;
    engine::Runtime& rt = GetRuntime();
    auto& controller = ZelkorController::State();

    cameras.clear();
    for (NewLensCorrection* lens : Owner().GetComponentsInChildren<NewLensCorrection>())
        if (lens->Owner().ActiveInHierarchy())
            cameras.emplace_back(lens->Owner().GetComponent<engine::Camera>());
    controller.useAntiDrift = useAntiDrift;
    controller.useCompassForAntiDrift = useCompassForAntiDrift;
    FPStimeleft = FPSupdateInterval;
    engine::SceneObject* head = Owner().Find("VRCamera");
    vrCameraLocal = head ? &head->GetTransform() : &GetTransform();
    rt.GetScreen().sleepTimeout = engine::Screen::kNeverSleep;
    rt.GetScreen().orientation = engine::ScreenOrientation::LandscapeLeft;
    engine::Input& input = rt.Get<engine::Input>();
    noGyroscope = !input.gyroPresent();
    ZelkorController::Init();
    gyroBiasArray.fill(0.0f);
    if (noGyroscope) {
        auto& cw = rt.ClassState<ClassWide>();
        // The flag belongs to the class, not to this rig, and is cleared at first use, so a rig
        // created later in the same run does not show the plane again.
        if (cw.warningOff) {
            cw.warningOff = false;
            Invoke("OffWarningPlane", 10.0f);
            if (engine::SceneObject* plane = Owner().Find("VRCamera/WarningPlane"))
                plane->SetActive(true);
        }
        EnableCompass(true);
    }
    InvokeRepeating("RecalculateGyroBias", 0.1f, 0.2f);
    if (controller.useCompassForAntiDrift) EnableCompass(true);
    controller.vrCamera = this;

    bool haveUiCamera = false;
    for (engine::Camera* cam : Owner().GetComponentsInChildren<engine::Camera>()) {
        // A z of exactly 0.5 goes to the eye branch. Larger ones are only tested for being the UI
        // camera, known by its solid clear and depth of -100.
        if (cam->viewportRect.z > 0.5f) {
            if (cam->clearMode == engine::CameraClear::kSolidColor && cam->depth == -100.0f)
                haveUiCamera = true;
        } else if (!cam->Owner().GetComponent<ChangeCameraEye>()) {
            cam->Owner().AddComponent<ChangeCameraEye>();
        }
    }
    if (!haveUiCamera) {
        if (engine::SceneObject* ui = rt.GetResources().Instantiate(kUiCameraResource)) {
            ui->GetTransform().SetParent(vrCameraLocal.Get(), false);
            ui->GetTransform().SetLocalPosition(Vec3(0.0f));
            ui->GetTransform().SetLocalRotation(Math::Identity());
        } else {
            rt.GetLog().Warning(std::string("VRCamera: resource ") + kUiCameraResource +
                                " is missing; the rig has no UI camera");
        }
    }
    if (!noGyroscope) Invoke("SensorCalibration", 0.1f);
    ZelkorInput::LoadJoystickPrefs();

    // The menu overlay lives in the ui layer, which builds on this one: find it by type name.
    engine::SceneObject* menu = nullptr;
    // Depth-first search with an explicit stack, stopping at the first active match. The menu is
    // created from the resource only when none is found, which avoids a second overlay.
    for (engine::SceneObject* root : rt.Roots()) {
        std::vector<engine::SceneObject*> stack{root};
        while (!stack.empty() && !menu) {
            engine::SceneObject* o = stack.back();
            stack.pop_back();
            if (o->ActiveInHierarchy() && o->GetComponent("ZKUIBase")) menu = o;
            for (engine::Transform* c : o->GetTransform().Children()) stack.push_back(&c->Owner());
        }
        if (menu) break;
    }
    if (!menu) menu = rt.GetResources().Instantiate(kSetupMenuResource);
    controller.vrSetup = menu;
    SetUseLensCorrection(_useLensCorrection);
    initialized = true;
}

engine::Transform* VRCamera::vrCameraHeading() {
    Init();
    return vrCameraLocal.Get();
}

void VRCamera::SetUseLensCorrection(bool on) {
    _useLensCorrection = on;
    GetRuntime().GetLog().Info(std::string("UseCorrection: ") + (on ? "True" : "False"));
    for (NewLensCorrection* lens : Owner().GetComponentsInChildren<NewLensCorrection>())
        lens->useDistortion = on;
}

void VRCamera::SetDistanceBetweenEyes(float d) {
    // The lower limit keeps both eyes off x = 0. At 0 the sign test below could no longer tell
    // left from right, and no later call could part them again.
    _distanceBetweenEyes = std::max(d, 0.0001f);
    for (engine::Camera* cam : Owner().GetComponentsInChildren<engine::Camera>()) {
        engine::Transform& t = cam->GetTransform();
        const float x = t.LocalPosition().x;
        // A distance of 0.7 puts the eyes at -0.35 and 0.35; a camera at x = 0 belongs to neither
        // side and is not moved.
        if (x < 0.0f)
            t.SetLocalPosition(Vec3(-_distanceBetweenEyes / 2, 0, 0));
        else if (x > 0.0f)
            t.SetLocalPosition(Vec3(_distanceBetweenEyes / 2, 0, 0));
    }
}

void VRCamera::EnableCompass(bool on) {
    GetRuntime().Get<engine::Input>().SetCompassEnabled(on);
    // Init can call this twice in one pass, so the pending timer is dropped first and at most one
    // heading reading stays scheduled.
    CancelInvoke("InitCompassHeading");
    if (on) Invoke("InitCompassHeading", 0.1f);
}

void VRCamera::InitCompassHeading() {
    // With a heading of 100 and rotationY at 30 the offset is 70, so heading minus offset starts
    // out equal to the current yaw.
    initCompassHeading = GetRuntime().Get<engine::Input>().compass().magneticHeading - rotationY;
}

void VRCamera::AddToGyroBiasArray(float f) {
    // The index points at the oldest slot, the next to be overwritten; after slot 127 it returns
    // to 0.
    gyroBiasArray[numInGyroBiasArray] = f;
    if (++numInGyroBiasArray >= kGyroBiasSlots) numInGyroBiasArray = 0;
}

void VRCamera::RecalculateGyroBias() {
    // With anti-drift off the last estimate stays in place, and GyroUpdate goes on subtracting it.
    if (!ZelkorController::State().useAntiDrift) return;
    gyroBias = RingMean();
}

float VRCamera::RingMean() const {
    float sum = 0;
    for (float v : gyroBiasArray) sum += v;
    // Divides by the full ring even while slots are still zero, so the estimate grows in
    // gradually: 64 samples of 1.0 give 0.5.
    return sum / kGyroBiasSlots;
}

void VRCamera::SensorCalibration() {
    if (!vrCameraLocal) return;
    const float yaw = vrCameraLocal->LocalEulerAngles().y;
    // Turns the rig by the opposite of the head's yaw, so that the direction faced at this moment
    // becomes straight ahead.
    GetTransform().SetLocalRotation(Math::FromEuler(Vec3(0.0f, -yaw, 0.0f)));
}

void VRCamera::OffWarningPlane() {
    if (engine::SceneObject* plane = Owner().Find("VRCamera/WarningPlane")) plane->SetActive(false);
}

engine::Mat4 VRCamera::MatrixFromPlugin(const float* m) {
    engine::Mat4 M;
    // Input value r * 4 + c lands in row r, column c. Terms of the 3x3 part with just one index on
    // z change sign; m[10] has both and keeps its own.
    M[0] = glm::vec4(m[0], m[4], -m[8], m[12]);
    M[1] = glm::vec4(m[1], m[5], -m[9], m[13]);
    M[2] = glm::vec4(-m[2], -m[6], m[10], m[14]);
    M[3] = glm::vec4(m[3], m[7], m[11], m[15]);
    return M;
}

Quat VRCamera::QuaternionFromMatrix(const engine::Mat4& M) {
    auto m = [&](int r, int c) { return M[c][r]; };
    // Rounding can push these sums slightly below zero, and the max keeps the square root from
    // giving NaN. A turn of 90 degrees about y gives w = y = 0.707 and x = z = 0.
    float w = std::sqrt(std::max(0.0f, 1 + m(0, 0) + m(1, 1) + m(2, 2))) / 2;
    float x = std::sqrt(std::max(0.0f, 1 + m(0, 0) - m(1, 1) - m(2, 2))) / 2;
    float y = std::sqrt(std::max(0.0f, 1 - m(0, 0) + m(1, 1) - m(2, 2))) / 2;
    float z = std::sqrt(std::max(0.0f, 1 - m(0, 0) - m(1, 1) + m(2, 2))) / 2;
    // The roots lose the sign, so it comes back from the difference of the mirrored off-diagonal
    // terms.
    x *= Sign(x * (m(2, 1) - m(1, 2)));
    y *= Sign(y * (m(0, 2) - m(2, 0)));
    z *= Sign(z * (m(1, 0) - m(0, 1)));
    return Math::MakeQuat(x, y, z, w);
}

void VRCamera::TransformFromMatrix(const engine::Mat4& m, engine::Transform& t) {
    t.SetLocalRotation(QuaternionFromMatrix(m));
}

void VRCamera::OnFirstRun() {
    // Logged before Init, which may clear the flag.
    GetRuntime().GetLog().Info(std::string("Warning plane off - ") +
                               (WarningOff() ? "True" : "False"));
    Init();
}

void VRCamera::OnLateUpdate() {
    if (!vrCameraLocal) return;
    if (noGyroscope) {
        AccelerometerUpdate();
    } else if (!GyroUpdate()) {
        return;
    }
    FrameRateReadout();
}

bool VRCamera::GyroUpdate() {
    engine::Runtime& rt = GetRuntime();
    auto& controller = ZelkorController::State();
    VRSensor* sensor = controller.vrs.Get();
    if (!sensor || !sensor->_ao) return false;
    auto result = rt.Get<platform::JavaBridge>().CallStatic(sensor->_ao, "getHeadMatrix");
    const auto* values = result.IsOk() ? std::get_if<std::vector<float>>(&result.Value()) : nullptr;
    // MatrixFromPlugin reads 16 values without a length check of its own, so a shorter reply
    // leaves the head as it was.
    if (!values || values->size() < 16) return false;

    engine::Transform& head = *vrCameraLocal;
    const float dt = rt.GetTime().deltaTime;
    // The uncorrected sensor rotation goes in first so its angles can be read back; the yaw is
    // replaced at the end.
    head.SetLocalRotation(QuaternionFromMatrix(MatrixFromPlugin(values->data())));
    Vec3 e = head.LocalEulerAngles();
    const float delta = Wrap180(e.y - oldRotationY);
    // A frame with no game time (time scale 0) carries no rate; dividing by it would poison
    // the filters for good.
    if (dt > 0.0f) {
        gyroYaccel = Math::Lerp(gyroYaccel, (delta - oldDeltaRotation) / dt, dt);
        oldDeltaRotation = delta;
    }
    // Must be read before the corrected yaw is written below, so that the next delta compares one
    // sensor yaw with another.
    oldRotationY = head.LocalEulerAngles().y;
    const double now = rt.GetTime().realtimeSinceStartup;
    // A jolt stops drift sampling for one second after the last frame in which the filtered change
    // was above 0.2.
    if (std::fabs(gyroYaccel) > 0.2f) gyroBiasPause = now + 1.0;
    if (dt > 0.0f) {
        stillness.AddFrame(delta / dt, rt.Get<engine::Input>().acceleration(), dt);
        // Against the ring itself, not gyroBias: with anti-drift off the estimate is frozen,
        // and the ring must stay fresh for when it is switched back on.
        if (now > gyroBiasPause && stillness.Still(RingMean(), gyroBiasSamples >= kGyroBiasSlots)) {
            meanDeltaGyroY = Math::Lerp(meanDeltaGyroY, delta / dt, dt * 10.0f);
            stillness.Hold(meanDeltaGyroY, now);
        } else if (stillness.HeldCount() > 0) {
            // The motion began inside the hold: its first frames stay out of the ring, and the
            // filter goes back to the last sample that went in.
            stillness.Drop();
            // With the write index at 0 this is (0 + 127) % 128 = 127; adding the ring size keeps
            // the operand from going negative.
            meanDeltaGyroY =
                gyroBiasArray[(numInGyroBiasArray + kGyroBiasSlots - 1) % kGyroBiasSlots];
        }
        stillness.Release(now, [this](float sample) {
            AddToGyroBiasArray(sample);
            if (gyroBiasSamples < kGyroBiasSlots) ++gyroBiasSamples;
        });
    }
    // At a bias of 0.6 degrees per second and a frame of 1/60 s, 0.01 degrees of drift are taken
    // off the measured turn.
    rotationY = Wrap180(rotationY + delta - gyroBias * dt);
    if (controller.useCompassForAntiDrift) {
        const float heading = rt.Get<engine::Input>().compass().magneticHeading;
        const float err = Wrap180(rotationY - (heading - initCompassHeading));
        // After a jolt at 10.0 s the pause ends at 11.0 s, so the compass pulls weakly until 10.3
        // s and strongly from then on.
        const float k = rt.GetTime().realtimeSinceStartup > gyroBiasPause - 0.7 ? 1.5f : 0.2f;
        rotationY -= err * dt * k;
    }
    e = head.LocalEulerAngles();
    head.SetLocalRotation(Math::FromEuler(Vec3(e.x, rotationY, e.z)));
    return true;
}

void VRCamera::AccelerometerUpdate() {
    engine::Runtime& rt = GetRuntime();
    engine::Input& input = rt.Get<engine::Input>();
    const glm::vec3 a = input.acceleration();
    // The small share of a.x keeps the divisor above zero when a.y is 0. With a = (0, -0.707,
    // -0.707) the angle is -45 degrees, which the negative factor below turns into 45.
    float pitch = std::atan(-a.z / (Sign(a.y) * std::sqrt(a.y * a.y + 0.01f * a.x * a.x)));
    float roll = std::atan(-a.x / std::sqrt(a.y * a.y + a.z * a.z));
    // No reading yet (all zero) gives 0/0: hold the head level rather than spread NaN.
    if (!std::isfinite(pitch)) pitch = 0.0f;
    if (!std::isfinite(roll)) roll = 0.0f;
    const Quat target = Math::FromEuler(Vec3(pitch * -57.29578f,
                                             input.compass().magneticHeading - initCompassHeading,
                                             roll * 57.29578f));
    // Moves only part of the way each frame, about 7 percent at 60 frames per second, which
    // smooths out accelerometer jitter.
    rotation = Math::Slerp(rotation, target, rt.GetTime().deltaTime * 4.0f);
    vrCameraLocal->SetLocalRotation(rotation);
}

void VRCamera::FrameRateReadout() {
    engine::Runtime& rt = GetRuntime();
    const float dt = rt.GetTime().deltaTime;
    FPStimeleft -= dt;
    if (dt > 0.0f) {
        // deltaTime is scaled, so the scale is divided out: at half speed a 20 ms frame has dt =
        // 0.01, and 0.5 / 0.01 gives the real 50.
        FPSaccum += rt.GetTime().TimeScale() / dt;
        ++FPSframes;
    }
    if (FPStimeleft <= 0.0f) {
        fps = FPSframes > 0 ? FPSaccum / FPSframes : 0.0f;
        FPStimeleft = FPSupdateInterval;
        FPSaccum = 0;
        FPSframes = 0;
    }
}

}  // namespace vr

#pragma once

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "vr/StillnessGate.h"

namespace engine {
template <class T>
class TypeBuilder;
class Camera;
}  // namespace engine

namespace vr {

// The root of the stereo rig: brings up the VR layer on first use and turns the head after all
// per-frame steps, from the sensor plugin's matrix (yaw drift-corrected, optionally pulled to
// the compass) or, without a gyroscope, from the accelerometer and compass.
class VRCamera : public engine::Component {
  public:
    static constexpr int kGyroBiasSlots = 128;
    static constexpr const char* kUiCameraResource = "ZelkorResources/VR_UI_dummyCamera";
    static constexpr const char* kSetupMenuResource = "ZelkorResources/ZelkorUI_Coned";

    struct ClassWide {
        bool warningOff = true;  // the no-gyroscope warning may still be shown in this run
    };

    static void Describe(engine::TypeBuilder<VRCamera>& t);

    std::vector<engine::Ref<engine::Camera>> cameras;
    float rotationY = 0;
    float oldRotationY = 0;
    float FPSupdateInterval = 0.5f;
    float FPSaccum = 0;
    int FPSframes = 0;
    float FPStimeleft = 0;
    float fps = 0;
    bool useAntiDrift = true;
    bool useCompassForAntiDrift = false;
    engine::Ref<engine::Transform> vrCameraLocal;
    bool _useLensCorrection = true;
    float _distanceBetweenEyes = 0.7f;
    float initCompassHeading = 0;
    float gyroYaccel = 0;
    double gyroBiasPause = 0;  // real seconds since start
    float oldDeltaRotation = 0;
    float gyroBias = 0;  // degrees per second
    int numInGyroBiasArray = 0;
    std::array<float, kGyroBiasSlots> gyroBiasArray{};
    bool noGyroscope = false;
    engine::Quat rotation{0, 0, 0, 0};
    float meanDeltaGyroY = 0;
    bool initialized = false;
    // Drift sampling also waits for this gate: a steady turn is not drift.
    StillnessGate stillness;
    int gyroBiasSamples = 0;  // samples written to the ring, up to one ring's worth

    void Init();
    // Initialises, then gives the head transform.
    engine::Transform* vrCameraHeading();
    bool useLensCorrection() const { return _useLensCorrection; }
    void SetUseLensCorrection(bool on);
    float distanceBetweenEyes() const { return _distanceBetweenEyes; }
    void SetDistanceBetweenEyes(float d);

    void EnableCompass(bool on);
    void InitCompassHeading();
    void AddToGyroBiasArray(float f);
    void RecalculateGyroBias();
    void SensorCalibration();
    void OffWarningPlane();

    static void TransformFromMatrix(const engine::Mat4& m, engine::Transform& t);
    static engine::Quat QuaternionFromMatrix(const engine::Mat4& m);
    // The plugin's 16 values as the engine's matrix: z mirrored.
    static engine::Mat4 MatrixFromPlugin(const float* m);

    static bool WarningOff();

    void OnFirstRun() override;
    void OnLateUpdate() override;

  private:
    bool GyroUpdate();
    void AccelerometerUpdate();
    void FrameRateReadout();
    static float Wrap180(float degrees);
    float RingMean() const;
};

}  // namespace vr

/*
 * Replays a head motion through a fresh engine runtime and measures how far the rig's view yaw
 * departs from the true yaw. Run feeds each frame's sensor reading into the scripted input, steps
 * the runtime, then compares the head transform with the source's truth and stores both yaw
 * values. After the last frame FindTurns cuts the true series into turns, and Run adds up the
 * view's yaw over the same samples. Yaw wraps at 360 degrees, so differences go through Wrap
 * before they are summed.
 */
#include "tools/drift/DriftRun.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>

#include "engine/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "platform/PlatformModule.h"
#include "platform/headpose/HeadTracking.h"
#include "vr/RegisterTypes.h"
#include "vr/VRCamera.h"

namespace drift {

namespace {

using engine::Math;

// The result lies in [-180, 180], the short way round: 1 - 359 = -358 becomes 2.
float Wrap(float d) { return std::remainder(d, 360.0f); }

}  // namespace

const char* DriftRun::ModeName(DriftMode mode) {
    switch (mode) {
        case DriftMode::kOff:
            return "off";
        case DriftMode::kAntiDrift:
            return "anti-drift";
        case DriftMode::kCompass:
            return "anti-drift+compass";
    }
    return "?";
}

std::vector<DriftTurn> DriftRun::FindTurns(const std::vector<float>& yaw, double step) {
    // The rate over a quarter second either side, so sensor-free traces and noisy ones alike
    // split where the head stops or reverses.
    constexpr double kMinRate = 0.5, kMinSeconds = 2.0, kMinDegrees = 5.0;
    // At 60 samples a second this is 15, a window of 0.5 s; the floor of 1 keeps the window open
    // when the step is longer than half a second.
    const int half = std::max(1, int(std::lround(0.25 / step)));
    const int n = int(yaw.size());
    std::vector<DriftTurn> turns;
    int start = -1, sign = 0;
    auto close = [&](int end) {
        if (start < 0) return;
        DriftTurn t;
        t.startSeconds = start * step;
        t.endSeconds = end * step;
        float total = 0;
        // Summing wrapped steps counts a turn past 180 degrees in full: 195 degrees stays 195,
        // where one wrapped difference of its ends would give -165.
        for (int i = start + 1; i <= end; ++i) total += Wrap(yaw[i] - yaw[i - 1]);
        t.trueDegrees = total;
        if (t.endSeconds - t.startSeconds >= kMinSeconds && std::fabs(total) >= kMinDegrees)
            turns.push_back(t);
        start = -1;
    };
    for (int i = 0; i < n; ++i) {
        const int a = std::max(0, i - half), b = std::min(n - 1, i + half);
        double rate = 0;
        if (b > a) rate = Wrap(yaw[b] - yaw[a]) / ((b - a) * step);
        const int s = rate > kMinRate ? 1 : rate < -kMinRate ? -1 : 0;
        // A reversal can go from 1 to -1 without a 0 between, so the same sample may end one turn
        // and start the next.
        if (s != sign) {
            close(i);
            if (s != 0) start = i;
            sign = s;
        }
    }
    // Ends a turn still running at the last sample; for an empty series start is still -1 and
    // nothing is added.
    close(n - 1);
    return turns;
}

DriftResult DriftRun::Run(std::shared_ptr<platform::HeadPoseSource> source,
                          const Options& options) {
    // The process id keeps tools running at the same time out of each other's data.
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("wasp-drift-" + std::to_string(::getpid()));
    DriftResult result;
    {
        engine::RuntimeOptions o;
        o.logToStderr = false;
        o.dataDir = dataDir.string();
        o.fixedRawStep = float(1.0 / options.frameRate);
        // Nothing sounds here: without the audio module no silence is mixed every frame.
        engine::ModuleList modules = engine::Engine::ModulesWithout({"audio"});
        modules.push_back(std::make_shared<platform::PlatformModule>());
        engine::Runtime rt(o, std::move(modules));
        vr::RegisterTypes(rt.Types());
        auto input = std::make_shared<engine::ScriptedInput>();
        input->SetGyroPresent(true);
        rt.Get<engine::Input>().SetSource(input);
        rt.Get<platform::HeadTracking>().SetSource(source);

        auto& root = rt.CreateObject("Rig");
        auto& head = rt.CreateObject("VRCamera", &root.GetTransform());
        auto& rig = root.AddComponent<vr::VRCamera>();
        rig.useAntiDrift = options.mode != DriftMode::kOff;
        rig.useCompassForAntiDrift = options.mode == DriftMode::kCompass;

        const int frames = int(std::lround(options.seconds * options.frameRate));
        const int at10 = int(std::lround(10 * options.frameRate));
        const int at60 = int(std::lround(60 * options.frameRate));
        const int at600 = int(std::lround(600 * options.frameRate));
        constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
        // Each mark stays NaN unless its frame is reached. At 60 frames a second the 10 minute
        // mark is frame 36000, the very last of a 600 s run.
        result.errorAt10s = result.errorAt60s = result.errorAt600s = kNaN;
        std::vector<float> trueYaw, viewYaw;
        trueYaw.reserve(frames + 1);
        viewYaw.reserve(frames + 1);
        float unwrapped = 0, lastWrapped = 0;
        long long allocs = 0, counted = 0;
        platform::HeadSensorReading reading;
        for (int f = 1; f <= frames; ++f) {
            // The clock of the frame about to run: the input is sampled on it.
            const double t = rt.GetTime().realtimeSinceStartup + rt.GetTime().fixedRawStep;
            if (source->Sensors(t, reading)) {
                input->SetAcceleration(reading.accelerationG);
                if (reading.hasHeading)
                    input->SetCompass(reading.headingDegrees, reading.headingDegrees);
            }
            const long long before = options.allocations ? options.allocations() : 0;
            const int slot = rig.numInGyroBiasArray;
            rt.Step();
            // The index wraps at the end of the ring: with N slots, going from N - 1 to 0 gives 0
            // - (N - 1) + N = 1 sample.
            result.samplesTaken += (rig.numInGyroBiasArray - slot + vr::VRCamera::kGyroBiasSlots) %
                                   vr::VRCamera::kGyroBiasSlots;
            if (options.allocations && f > at10) {
                allocs += options.allocations() - before;
                ++counted;
            }
            glm::quat truth;
            if (!source->Truth(rt.GetTime().realtimeSinceStartup, truth)) truth = Math::Identity();
            const float view = Math::ToEuler(head.GetTransform().Rotation()).y;
            const float real = Math::ToEuler(truth).y;
            trueYaw.push_back(real);
            viewYaw.push_back(view);
            const float wrapped = Wrap(view - real);
            // Adds up the changes in error so it can grow past 180 degrees: from 179 to -179 is a
            // step of 2, giving 181.
            unwrapped += Wrap(wrapped - lastWrapped);
            lastWrapped = wrapped;
            if (f == at10) result.errorAt10s = unwrapped;
            if (f == at60) result.errorAt60s = unwrapped;
            if (f == at600) result.errorAt600s = unwrapped;
        }
        result.frames = frames;
        result.driftEstimate = rig.gyroBias;
        result.allocationsPerUpdate = counted ? double(allocs) / double(counted) : 0.0;
        result.turns = FindTurns(trueYaw, 1.0 / options.frameRate);
        for (DriftTurn& turn : result.turns) {
            // Undoes FindTurns' multiplication by the step, so a and b are sample indices again
            // and the view is summed over the same steps as the truth.
            const int a = int(std::lround(turn.startSeconds * options.frameRate));
            const int b = int(std::lround(turn.endSeconds * options.frameRate));
            float total = 0;
            for (int i = a + 1; i <= b && i < int(viewYaw.size()); ++i)
                total += Wrap(viewYaw[i] - viewYaw[i - 1]);
            turn.viewDegrees = total;
        }
    }
    // The runtime went out of scope with the block above, so it no longer uses the directory. The
    // error code overload keeps a failed removal from throwing away the result.
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    return result;
}

}  // namespace drift

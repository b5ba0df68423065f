/*
 * Checks motion traces from text to replay: CSV text is parsed into a trace, the trace is moved
 * into a replaying source, and that source is asked for orientations, sensor readings and truth at
 * chosen times. A round trip records a scripted pose to a temporary file, loads it again and
 * compares the replay with what the recorder returned on each frame. The tilt-compensated heading
 * and the error for an unwritable path are checked on their own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Math.h"
#include "platform/headpose/ImuRecorder.h"
#include "platform/headpose/ImuTrace.h"
#include "platform/headpose/ImuTraceWriter.h"
#include "platform/headpose/ManualHeadPose.h"
#include "platform/headpose/TiltCompass.h"
#include "platform/headpose/TraceImu.h"

namespace {

using engine::Math;
using platform::ImuTrace;
using platform::TraceImu;

// Turns the parser's result into an optional, so that a test can assert on it and print the
// reason. On failure the comma expression first stores the message in `error` and then yields
// nullopt; on success `error` is left as it was.
std::optional<ImuTrace> Parse(const std::string& text, std::string& error) {
    auto trace = ImuTrace::Parse(text, "t.csv");
    if (!trace) return error = trace.Error(), std::nullopt;
    return trace.TakeValue();
}

// Taken as a signed difference from 0, so a yaw just below 360 compares as a small negative angle.
float Yaw(const glm::quat& q) { return Math::DeltaAngle(0.0f, Math::ToEuler(q).y); }

TEST(ImuTrace, ColumnsInAnyOrderWithUnitsFromTheHeader) {
    std::string error;
    // The same 90 deg/s yaw in both units; comments and blank lines are skipped.
    const auto rad = Parse(
        "# a phone on a table\n\ntime_s,gyro_x_rad_s,gyro_y_rad_s,gyro_z_rad_s\n"
        "0,0,0,0\n0.5,0,1.5707963,0\n",
        error);
    ASSERT_TRUE(rad) << error;
    // The columns are shuffled, three optional groups are added and the first data row ends in
    // \r\n, so a carriage return after the last field must not spoil its number.
    const auto deg = Parse(
        "gyro_z_deg_s,gyro_y_deg_s,time_s,gyro_x_deg_s,heading_deg,acc_x_m_s2,acc_y_m_s2,"
        "acc_z_m_s2,true_w,true_x,true_y,true_z\n"
        "0,0,0,0,350,0,9.81,0,2,0,0,0\r\n"
        "0,90,0.5,0,-5,0,9.81,0,1,0,0,0\n",
        error);
    ASSERT_TRUE(deg) << error;
    ASSERT_EQ(rad->samples.size(), 2u);
    ASSERT_EQ(deg->samples.size(), 2u);
    EXPECT_NEAR(deg->samples[1].gyroRadiansPerSecond.y, rad->samples[1].gyroRadiansPerSecond.y,
                1e-6f);
    // The first header names only time and gyroscope columns, so none of the optional groups may
    // be reported; the second header names all three.
    EXPECT_FALSE(rad->hasAcceleration || rad->hasHeading || rad->hasTruth);
    EXPECT_TRUE(deg->hasAcceleration && deg->hasHeading && deg->hasTruth);
    EXPECT_FLOAT_EQ(deg->samples[1].headingDegrees, 355.0f);  // brought into [0, 360)
    // The row gives (2, 0, 0, 0), whose length of 2 divides out to w = 1.
    EXPECT_FLOAT_EQ(deg->samples[0].truth.w, 1.0f);           // normalised
}

// Each case pairs a whole trace with a fragment that must occur in the error. Row numbers count
// physical lines from 1, comments included: with a comment on row 1 and the header on row 2, the
// bad value in the second sample is reported on row 4.
TEST(ImuTrace, BadHeadersAndRowsNameTheProblemAndTheRow) {
    const std::string gyro = "time_s,gyro_x_rad_s,gyro_y_rad_s,gyro_z_rad_s";
    // Some cases are well-formed text with unusable values: `nan`, a timestamp equal to the one
    // before, and a zero quaternion, which has no direction to normalise.
    const struct {
        std::string text, message;
    } cases[] = {
        {"gyro_x_rad_s,gyro_y_rad_s,gyro_z_rad_s\n0,0,0\n", "t.csv: row 1: no time_s column"},
        {"time_s,gyro_x_rad_s,gyro_y_rad_s\n0,0,0\n", "t.csv: row 1: no gyro_z_rad_s column"},
        {"time_s,acc_x_m_s2,acc_y_m_s2,acc_z_m_s2\n0,0,0,0\n", "row 1: no gyroscope columns"},
        {gyro + ",gyro_x_deg_s,gyro_y_deg_s,gyro_z_deg_s\n", "both in rad/s and deg/s"},
        {gyro + ",gyro_x_dps\n", "t.csv: row 1: unknown column \"gyro_x_dps\""},
        {gyro + ",time_s\n", "column \"time_s\" appears twice"},
        {gyro + ",heading_deg,mag_x_ut,mag_y_ut,mag_z_ut\n", "both as heading_deg and as mag"},
        {gyro + ",acc_x_m_s2,acc_z_m_s2\n", "no acc_y_m_s2 column"},
        {"# only a comment\n" + gyro + "\n0,0,0,0\n0.1,0,abc,0\n",
         "t.csv: row 4: gyro_y_rad_s is not a number: \"abc\""},
        {gyro + "\n0,0,0,0\n0.1,0,0\n", "t.csv: row 3: 3 fields, the header names 4"},
        {gyro + "\n0,0,0,0\n0.1,0,,0\n", "row 3: gyro_y_rad_s is not a number"},
        {gyro + "\n0,0,0,0\n0.1,0,nan,0\n", "row 3: gyro_y_rad_s is not a number"},
        {gyro + "\n0.2,0,0,0\n0.2,0,0,0\n", "t.csv: row 3: time does not increase"},
        {gyro + ",true_w,true_x,true_y,true_z\n0,0,0,0,0,0,0,0\n", "row 2: the true orientation"},
        {gyro + "\n", "t.csv: no samples"},
        {"", "t.csv: no header row"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n -> " << error;
    }
    const auto missing = ImuTrace::Load("/nonexistent/trace.csv");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.Error().find("cannot read the trace /nonexistent/trace.csv"),
              std::string::npos);
}

TEST(TraceImu, ReplaysTheGyroscopeOnTheFrameClockAndInterpolatesTheSensors) {
    std::string error;
    // 10 deg/s of yaw, then 30 deg/s, sampled every 0.1 s, starting at yaw 20 (the truth).
    std::ostringstream csv;
    csv << "time_s,gyro_x_deg_s,gyro_y_deg_s,gyro_z_deg_s,acc_x_m_s2,acc_y_m_s2,acc_z_m_s2,"
           "heading_deg,true_w,true_x,true_y,true_z\n";
    const glm::quat start = Math::FromEuler({0, 20, 0});
    // Twenty-one rows run from 100 to 102 s. Rate, acceleration and heading all switch between row
    // 10 and row 11, while the truth stays the same throughout.
    for (int i = 0; i <= 20; ++i)
        csv << 100 + i * 0.1 << ",0," << (i <= 10 ? 10 : 30) << ",0,0," << (i <= 10 ? 9.80665 : 0)
            << ",0," << (i <= 10 ? 355 : 5) << "," << start.w << "," << start.x << "," << start.y
            << "," << start.z << "\n";
    auto trace = Parse(csv.str(), error);
    ASSERT_TRUE(trace) << error;
    TraceImu imu(std::move(*trace));
    EXPECT_NEAR(imu.DurationSeconds(), 2.0, 1e-9);  // timestamps start at the first sample
    EXPECT_NEAR(Yaw(imu.Orientation(0.0)), 20.0f, 1e-3f);
    EXPECT_NEAR(Yaw(imu.Orientation(0.55)), 25.5f, 1e-3f);  // between samples too
    EXPECT_NEAR(Yaw(imu.Orientation(1.0)), 30.0f, 1e-3f);
    // From 1.0 to 1.5 s the yaw gains 30 * 0.5 = 15 degrees. That holds only if the interval from
    // row 10 to row 11 already turns at row 11's rate, so a sample's rate covers the interval that
    // ends at it. Averaging the two rates there would give 44, and using the earlier one 43.
    EXPECT_NEAR(Yaw(imu.Orientation(1.5)), 45.0f, 1e-3f);
    EXPECT_NEAR(Yaw(imu.Orientation(5.0)), 60.0f, 1e-3f);  // held after the end
    platform::HeadSensorReading r;
    // 1.05 s lies midway between row 10 (9.80665 m/s2, heading 355) and row 11 (0 m/s2, heading
    // 5). A plain average of the headings would give 180 instead of 0.
    ASSERT_TRUE(imu.Sensors(1.05, r));
    EXPECT_NEAR(r.accelerationG.y, -0.5f, 1e-4f);  // +g up as read: the engine's -1 g, halfway
    ASSERT_TRUE(r.hasHeading);
    EXPECT_NEAR(Math::DeltaAngle(0.0f, r.headingDegrees), 0.0f, 1e-3f);  // 355 to 5 the short way
    glm::quat truth;
    // By 0.3 s the gyroscope has turned the orientation to 23 degrees, so a result of 20 shows
    // that the truth comes from its own columns.
    ASSERT_TRUE(imu.Truth(0.3, truth));
    EXPECT_NEAR(Yaw(truth), 20.0f, 1e-3f);
}

TEST(TiltCompass, HeadingFollowsTheHeadAndIgnoresItsTilt) {
    // North lies ahead of the head at yaw 0 and dips 60 degrees into the ground.
    const glm::vec3 north = glm::normalize(glm::vec3(0, -std::sqrt(3.0f), 1));
    for (float yaw : {0.0f, 30.0f, 90.0f, 200.0f, 359.0f})
        for (float pitch : {0.0f, 25.0f, -40.0f})
            for (float roll : {0.0f, 20.0f}) {
                const glm::quat head = Math::FromEuler({pitch, yaw, roll});
                // Gravity and the field are fixed in the world; the inverse head rotation turns
                // them into what sensors mounted on the head would read.
                const glm::quat toHead = glm::inverse(head);
                float h = -1;
                ASSERT_TRUE(platform::TiltCompass::Heading(toHead * glm::vec3(0, -1, 0),
                                                           toHead * north * 48.0f, h));
                // Compared around the circle, so at yaw 0 a heading of 359.99 is off by 0.01 and
                // passes.
                EXPECT_NEAR(Math::DeltaAngle(yaw, h), 0.0f, 0.05f)
                    << yaw << " " << pitch << " " << roll;
            }
    // Without gravity there is no down direction to level the field against, so no heading can be
    // given.
    float h = 0;
    EXPECT_FALSE(platform::TiltCompass::Heading({0, 0, 0}, north, h));
}

// A ride's head motion recorded and read back gives the same orientations at the same times.
TEST(ImuRecorder, ARecordedRunReplaysToTheSamePoses) {
    // The process id keeps test runs in parallel processes from sharing one file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("wasp-imu-rec-" + std::to_string(::getpid()) + ".csv");
    auto pose = std::make_shared<platform::ManualHeadPose>();
    pose->SetYawPitchRoll(15, 0);
    // Keeps what the recorder handed back on each frame, which is what the replay has to
    // reproduce.
    std::vector<glm::quat> seen;
    {
        platform::ImuRecorder rec(pose, path.string());
        const engine::Status open = rec.Open();
        ASSERT_TRUE(open) << open.Error();
        for (int f = 1; f <= 120; ++f) {
            pose->SetYawPitchRoll(15 + 90 * std::sin(f / 30.0f), 20 * std::sin(f / 17.0f),
                                  5 * std::cos(f / 11.0f));
            seen.push_back(rec.Orientation(f / 60.0));
        }
        const engine::Status closed = rec.Close();
        ASSERT_TRUE(closed) << closed.Error();
        // One more than the 120 frames of the loop, so the file holds a row besides those.
        EXPECT_EQ(rec.Rows(), 121);
    }
    // Once the recorder is closed, no file with the temporary suffix may remain beside the trace.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    auto trace = ImuTrace::Load(path.string());
    ASSERT_TRUE(trace) << trace.Error();
    EXPECT_TRUE(trace->hasTruth);
    TraceImu replay(std::move(*trace));
    // Frame f was recorded at f / 60 s and stored at index f - 1.
    for (int f = 1; f <= 120; ++f)
        EXPECT_LT(Math::Angle(replay.Orientation(f / 60.0), seen[f - 1]), 0.1f) << f;  // degrees
    std::filesystem::remove(path);
}

// The parent folder does not exist, so the failure has to show up in Open itself, before a row is
// written.
TEST(ImuTraceWriter, AnUnwritablePathIsAnError) {
    platform::ImuTraceWriter w;
    const engine::Status open = w.Open("/nonexistent/dir/trace.csv");
    EXPECT_FALSE(open);
    EXPECT_NE(open.Error().find("cannot write the trace"), std::string::npos);
}

}  // namespace

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/core/Math.h"
#include "platform/headpose/UdpImu.h"
#include "platform/headpose/UdpImuLine.h"

namespace {

using engine::Math;
using platform::UdpImu;
using platform::UdpImuLine;

TEST(UdpImuLine, ReadsEachSensorByItsTypeNumber) {
    UdpImuLine l;
    const char* why = nullptr;
    ASSERT_TRUE(UdpImuLine::Parse(
        " 12.5, 3, 0.1, 9.8, -0.2, 4, 0.01, -0.02, 0.03, 5, 20, -5.5, -40\r", l, why));
    EXPECT_DOUBLE_EQ(l.timeSeconds, 12.5);
    EXPECT_TRUE(l.hasAcceleration && l.hasGyro && l.hasField);
    EXPECT_FLOAT_EQ(l.acceleration.y, 9.8f);
    EXPECT_FLOAT_EQ(l.gyro.z, 0.03f);
    EXPECT_FLOAT_EQ(l.field.x, 20.0f);
    // A gyroscope alone, and a sensor type we do not read, skipped with its values.
    ASSERT_TRUE(UdpImuLine::Parse("1,4,0,1,0,81,1,2,3", l, why));
    EXPECT_TRUE(l.hasGyro);
    EXPECT_FALSE(l.hasAcceleration || l.hasField);
}

TEST(UdpImuLine, CutShortOrGarbageIsRefused) {
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"12.5, 3, 0.1, 9.8", "cut short"},
        {"12.5, 4, 0.1, 0.2, 0.3, 3", "cut short"},
        {"12.5, 4, 0.1, x, 0.3", "a value that is not a number"},
        {"12.5, 4.5, 0.1, 0.2, 0.3", "a sensor type that is not a whole number"},
        {"GET / HTTP/1.1", "no timestamp"},
        {"", "no timestamp"},
        {"12.5", "no accelerometer, gyroscope or magnetometer"},
        {"12.5, 81, 1, 2, 3", "no accelerometer, gyroscope or magnetometer"},
        {"12.5, 4444444444, 1, 2, 3", "no accelerometer, gyroscope or magnetometer"},
        {"12.5, -1e300, 1, 2, 3", "no accelerometer, gyroscope or magnetometer"},
        {"12.5, 4, 1e999, 0, 0", "a value that is not a number"},
    };
    for (const auto& c : cases) {
        UdpImuLine l;
        const char* why = nullptr;
        EXPECT_FALSE(UdpImuLine::Parse(c.line, l, why)) << c.line;
        EXPECT_STREQ(why, c.why) << c.line;
    }
}

float Yaw(const glm::quat& q) { return Math::DeltaAngle(0.0f, Math::ToEuler(q).y); }

TEST(UdpImu, IntegratesThePhoneGyroscopeInTheHeadFrameAndDropsWhatIsLateOrBroken) {
    UdpImu imu;
    // In the viewer the phone's x axis points up: turning right is a negative rate about it.
    const float rate = -0.5f;  // rad/s
    std::string datagram;
    for (int i = 0; i <= 100; ++i)
        datagram += std::to_string(i * 0.01) + ",4," + std::to_string(rate) + ",0,0\n";
    imu.Accept(datagram, 1);
    EXPECT_NEAR(Yaw(imu.Orientation(0)), 0.5f * 57.29578f, 0.01f);
    // A repeated timestamp, an older one, a broken line and a stranger's packet change nothing.
    imu.Accept("1.0,4,-9,0,0\n0.5,4,-9,0,0\nnot a sample\n1.01,4,-9", 1);
    imu.Accept("2,4,-9,0,0", 2);
    EXPECT_NEAR(Yaw(imu.Orientation(0)), 0.5f * 57.29578f, 0.01f);
    const UdpImu::Stats& s = imu.GetStats();
    EXPECT_EQ(s.samples, 101);
    EXPECT_EQ(s.late, 2);
    EXPECT_EQ(s.malformed, 2);
    EXPECT_EQ(s.foreign, 1);
    // After a silence the stream resumes without integrating across the gap.
    imu.Accept("5,4,-9,0,0\n5.01,4,-1,0,0", 1);
    EXPECT_NEAR(Yaw(imu.Orientation(0)), (0.5f + 0.01f) * 57.29578f, 0.01f);
}

TEST(UdpImu, AccelerometerAndMagnetometerBecomeTheEnginesInput) {
    UdpImu imu;
    platform::HeadSensorReading r;
    EXPECT_FALSE(imu.Sensors(0, r));  // nothing heard yet
    // Upright in the viewer: gravity is read along the phone's x; north straight ahead
    // (the phone's -z), dipping down.
    imu.Accept("1,3,9.80665,0,0,5,-30,0,-20", 1);
    ASSERT_TRUE(imu.Sensors(0, r));
    EXPECT_NEAR(r.accelerationG.x, 0.0f, 1e-5f);
    EXPECT_NEAR(r.accelerationG.y, -1.0f, 1e-5f);
    ASSERT_TRUE(r.hasHeading);
    EXPECT_NEAR(Math::DeltaAngle(0.0f, r.headingDegrees), 0.0f, 0.01f);
    // North on the phone's -y is the head's right: the head faces west of it.
    imu.Accept("2,5,0,-20,0", 1);
    ASSERT_TRUE(imu.Sensors(0, r));
    EXPECT_NEAR(r.headingDegrees, 270.0f, 0.01f);
}

TEST(UdpImu, ReadsDatagramsFromASocketAndReportsTheRate) {
    UdpImu imu;
    const engine::Status open = imu.Open(0, "127.0.0.1");
    ASSERT_TRUE(open) << open.Error();
    ASSERT_GT(imu.Port(), 0);
    std::vector<std::string> reports;
    imu.report = [&](const std::string& line) { reports.push_back(line); };
    const int out = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(out, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(imu.Port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto send = [&](const std::string& text) {
        ::sendto(out, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    };
    imu.Orientation(0.0);
    for (int i = 1; i <= 50; ++i) send(std::to_string(i * 0.02) + ",4,-1,0,0");
    send("garbage");
    // Loopback delivery is quick but not instant.
    for (int tries = 0; tries < 200 && imu.GetStats().datagrams < 51; ++tries) {
        imu.Poll(1.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(out);
    EXPECT_EQ(imu.GetStats().samples, 50);
    EXPECT_EQ(imu.GetStats().malformed, 1);
    EXPECT_NEAR(Yaw(imu.Orientation(UdpImu::kReportSeconds)), 0.98f * 57.29578f, 0.05f);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "phone sensors: 5 samples/s, 1 malformed, 0 late, 0 from other senders");

    UdpImu second;
    const engine::Status taken = second.Open(imu.Port(), "127.0.0.1");
    EXPECT_FALSE(taken);
    EXPECT_NE(taken.Error().find("cannot listen on UDP port"), std::string::npos) << taken.Error();
}

}  // namespace

#pragma once

#include <netinet/in.h>

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Status.h"
#include "platform/headpose/GyroIntegrator.h"
#include "platform/headpose/HeadPoseSource.h"
#include "platform/headpose/UdpImuLine.h"

namespace platform {

// A phone streaming its sensors over UDP (one UdpImuLine per sample, several lines to a
// datagram allowed), read without blocking each time the head is asked for. The phone sits in
// the viewer in landscape with its top to the left and its screen towards the eyes, so its
// axes map to the head's as: right = -y, up = x, forward = -z. Malformed and late samples and
// datagrams from any sender but the first are counted and dropped.
class UdpImu : public HeadPoseSource {
  public:
    struct Stats {
        long long datagrams = 0, samples = 0, malformed = 0, late = 0, foreign = 0;
    };
    // A gap in the stream longer than this is not integrated across.
    static constexpr double kMaxGapSeconds = 0.25;
    static constexpr double kReportSeconds = 10.0;

    UdpImu() = default;
    UdpImu(const UdpImu&) = delete;
    UdpImu& operator=(const UdpImu&) = delete;
    ~UdpImu() override;

    // Port 0 picks a free one (tests); Port() tells which.
    engine::Status Open(int port, const std::string& bindAddress = "0.0.0.0");
    int Port() const { return port_; }

    glm::quat Orientation(double timeSeconds) override;
    bool Sensors(double timeSeconds, HeadSensorReading& out) override;

    // Reads every datagram waiting on the socket.
    void Poll(double timeSeconds);
    // One datagram's text from a sender (an IPv4 address and port packed into one number).
    void Accept(std::string_view datagram, unsigned long long sender);
    const Stats& GetStats() const { return stats_; }
    // Gets a line such as "phone sensors: 200 samples/s, 0 malformed, 0 late" every
    // kReportSeconds of the clock asked with.
    std::function<void(const std::string&)> report;

    // The phone's axes and rates in the head's frame (rates flip with the change of hand).
    static glm::vec3 HeadVector(const glm::vec3& phone);
    static glm::vec3 HeadRate(const glm::vec3& phone);

  private:
    void Take(const UdpImuLine& line);
    void MaybeReport(double timeSeconds);

    int socket_ = -1, port_ = 0;
    GyroIntegrator gyro_;
    bool haveSample_ = false;
    double lastSampleTime_ = 0;
    bool haveSender_ = false;
    unsigned long long sender_ = 0;
    bool haveAcceleration_ = false, haveField_ = false;
    glm::vec3 gravityG_{0.0f, -1.0f, 0.0f}, field_{0.0f};
    Stats stats_;
    double reportAt_ = -1;
    long long samplesAtReport_ = 0, malformedAtReport_ = 0, lateAtReport_ = 0;
};

}  // namespace platform

/*
 * Turns text lines of phone sensor data arriving over UDP into a head orientation, gravity and
 * heading. Orientation and Sensors both call Poll first, which empties the socket without waiting,
 * so the state advances on the caller's thread. Accept sorts out datagrams by sender and lines by
 * time, Take converts what is left to head axes and stores it, and MaybeReport sums up the counts
 * at intervals.
 */
#include "platform/headpose/UdpImu.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/headpose/TiltCompass.h"
#include "platform/headpose/TraceImu.h"

namespace platform {

UdpImu::~UdpImu() {
    if (socket_ >= 0) ::close(socket_);
}

engine::Status UdpImu::Open(int port, const std::string& bindAddress) {
    if (port < 0 || port > 65535) {
        return engine::Status::Failure("UDP port " + std::to_string(port) + " is out of range");
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    if (::inet_pton(AF_INET, bindAddress.c_str(), &addr.sin_addr) != 1) {
        return engine::Status::Failure("not an IPv4 address: " + bindAddress);
    }
    // Non-blocking, so a frame never waits for the phone; close-on-exec keeps the socket out of
    // programs started by this process.
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        return engine::Status::Failure(std::string("cannot open a UDP socket: ") +
                                       std::strerror(errno));
    }
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // The message is built before close, which may overwrite errno.
        const std::string why =
            "cannot listen on UDP port " + std::to_string(port) + ": " + std::strerror(errno);
        ::close(socket_);
        // -1 means no socket: Poll then skips receiving and the destructor has nothing to close.
        socket_ = -1;
        return engine::Status::Failure(why);
    }
    socklen_t len = sizeof addr;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &len);
    // Read back from the socket because port 0 lets the system choose a free one.
    port_ = ntohs(addr.sin_port);
    return engine::Status::Success();
}

// The phone's x axis is the head's up: (9.80665, 0, 0) from the phone becomes (0, 9.80665, 0).
glm::vec3 UdpImu::HeadVector(const glm::vec3& p) { return {-p.y, p.x, -p.z}; }

// The axis map has determinant -1, and a rate is a turn sense, not a direction.
glm::vec3 UdpImu::HeadRate(const glm::vec3& p) { return -HeadVector(p); }

void UdpImu::Poll(double timeSeconds) {
    if (socket_ >= 0) {
        char buffer[2048];
        while (true) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(socket_, buffer, sizeof buffer, MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) break;  // nothing more waiting (or a transient error: try next frame)
            // Address in the upper bits and port in the low 16 give one number for each pair, so
            // the same phone on another port counts as another sender.
            const unsigned long long sender =
                (static_cast<unsigned long long>(ntohl(from.sin_addr.s_addr)) << 16) |
                ntohs(from.sin_port);
            Accept(std::string_view(buffer, size_t(n)), sender);
        }
    }
    MaybeReport(timeSeconds);
}

void UdpImu::Accept(std::string_view datagram, unsigned long long sender) {
    // The first datagram settles the sender, even if its lines do not parse, so that samples from
    // two phones never mix in one estimate.
    if (!haveSender_) {
        haveSender_ = true;
        sender_ = sender;
    }
    ++stats_.datagrams;
    if (sender != sender_) {
        ++stats_.foreign;
        return;
    }
    while (!datagram.empty()) {
        const size_t nl = datagram.find('\n');
        const std::string_view line = datagram.substr(0, nl);
        datagram.remove_prefix(nl == std::string_view::npos ? datagram.size() : nl + 1);
        // Blank lines, such as one holding only "\r", are not counted as malformed.
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        UdpImuLine parsed;
        const char* why = nullptr;
        if (!UdpImuLine::Parse(line, parsed, why)) {
            ++stats_.malformed;
            continue;
        }
        // UDP may repeat or reorder datagrams. After times 1.00 and 1.02, a line at 1.01 or a
        // second 1.02 is counted late and dropped, which keeps dt in Take positive.
        if (haveSample_ && !(parsed.timeSeconds > lastSampleTime_)) {
            ++stats_.late;
            continue;
        }
        Take(parsed);
    }
}

void UdpImu::Take(const UdpImuLine& line) {
    ++stats_.samples;
    // The first sample has no earlier time to integrate from. After a gap longer than
    // kMaxGapSeconds one rate cannot stand for the whole span, so the orientation holds still, but
    // the time below still moves on and the next sample counts again.
    if (line.hasGyro && haveSample_) {
        const double dt = line.timeSeconds - lastSampleTime_;
        if (dt <= kMaxGapSeconds) gyro_.Add(HeadRate(line.gyro), dt);
    }
    if (line.hasAcceleration) {
        haveAcceleration_ = true;
        // Negated to point down and scaled to g, the form TiltCompass takes.
        gravityG_ = -HeadVector(line.acceleration) / TraceImu::kStandardGravity;
    }
    if (line.hasField) {
        haveField_ = true;
        field_ = HeadVector(line.field);
    }
    haveSample_ = true;
    lastSampleTime_ = line.timeSeconds;
}

void UdpImu::MaybeReport(double t) {
    // The first call only starts the clock.
    if (reportAt_ < 0) reportAt_ = t + kReportSeconds;
    if (t < reportAt_) return;
    if (report) {
        // Frames rarely land on reportAt_ exactly, so the overrun is added: a call 0.2 s late
        // divides by kReportSeconds + 0.2.
        const double seconds = kReportSeconds + (t - reportAt_);
        report("phone sensors: " +
               std::to_string(int((stats_.samples - samplesAtReport_) / seconds + 0.5)) +
               " samples/s, " + std::to_string(stats_.malformed - malformedAtReport_) +
               " malformed, " + std::to_string(stats_.late - lateAtReport_) + " late, " +
               std::to_string(stats_.foreign) + " from other senders");
    }
    // The base for the next report's differences, moved on even when no report is set. Foreign
    // datagrams have no base and are reported as a running total.
    samplesAtReport_ = stats_.samples;
    malformedAtReport_ = stats_.malformed;
    lateAtReport_ = stats_.late;
    reportAt_ = t + kReportSeconds;
}

glm::quat UdpImu::Orientation(double t) {
    Poll(t);
    // t does not enter the estimate, which stands at the last accepted sample and is not carried
    // on to the time asked.
    return gyro_.Estimate();
}

bool UdpImu::Sensors(double t, HeadSensorReading& out) {
    Poll(t);
    if (!haveAcceleration_ && !haveField_) return false;
    out.accelerationG = gravityG_;
    float h = 0;
    // False without a field, or when TiltCompass finds no heading, as when looking straight up;
    // headingDegrees then keeps the caller's value.
    out.hasHeading = haveField_ && TiltCompass::Heading(gravityG_, field_, h);
    if (out.hasHeading) out.headingDegrees = h;
    return true;
}

}  // namespace platform

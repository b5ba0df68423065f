/*
 * Turns one line of comma-separated text into a timestamp and up to three sensor vectors. Parse
 * trims the line, then Next hands out one field at a time and Number converts it: first the
 * timestamp, then groups of four, a type followed by x, y and z. The fields are views into the
 * caller's text, so nothing is copied while reading.
 */
#include "platform/headpose/UdpImuLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/NumberText.h"

namespace platform {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Leaves `out` untouched when the text does not parse, so the result must be tested before the
// value is used.
bool Number(std::string_view text, double& out) {
    const engine::Result<double> n = engine::NumberText::Parse<double>(text, {.lenient = true});
    if (n) out = *n;
    return n.IsOk();
}

// The next comma-separated field; false when there is none left.
bool Next(std::string_view& rest, std::string_view& field, bool& more) {
    if (!more) return false;
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos) {
        // The last field has no comma after it and takes all that is left. "1,2," therefore gives
        // a third, empty field before `more` turns false.
        field = rest;
        more = false;
    } else {
        field = rest.substr(0, comma);
        rest.remove_prefix(comma + 1);
    }
    return true;
}

}  // namespace

bool UdpImuLine::Parse(std::string_view line, UdpImuLine& out, const char*& why) {
    // Reset first, so a reused object keeps no flags from an earlier line. After a failure it may
    // still hold the groups read before the bad field.
    out = UdpImuLine{};
    std::string_view rest = Trim(line), field;
    bool more = !rest.empty();
    double t = 0;
    if (!Next(rest, field, more) || !Number(field, t)) {
        why = "no timestamp";
        return false;
    }
    out.timeSeconds = t;
    while (more) {
        double type = 0, v[3];
        if (!Next(rest, field, more) || !Number(field, type) || type != std::floor(type)) {
            why = "a sensor type that is not a whole number";
            return false;
        }
        for (double& x : v)
            if (!Next(rest, field, more)) {
                why = "cut short";
                return false;
            } else if (!Number(field, x)) {
                why = "a value that is not a number";
                return false;
            }
        const glm::vec3 value{float(v[0]), float(v[1]), float(v[2])};
        // A type number too large for an int is just another sensor we do not read.
        const int kind = std::fabs(type) < 1e6 ? int(type) : -1;
        switch (kind) {
            // A type named twice on one line keeps its last values.
            case kAccelerometer:
                out.hasAcceleration = true;
                out.acceleration = value;
                break;
            case kGyroscope:
                out.hasGyro = true;
                out.gyro = value;
                break;
            case kMagnetometer:
                out.hasField = true;
                out.field = value;
                break;
            default:
                break;
        }
    }
    if (!out.hasAcceleration && !out.hasGyro && !out.hasField) {
        why = "no accelerometer, gyroscope or magnetometer";
        return false;
    }
    return true;
}

}  // namespace platform

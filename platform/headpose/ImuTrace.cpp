/*
 * Reads sensor traces from CSV text in a single pass over its lines. The first line that is
 * neither blank nor a comment is the header: it maps column names to positions, settles which
 * optional groups the trace has and picks the gyroscope's unit. Later rows are read through that
 * map into samples, so column order does not matter. A fault ends the parse with a failure naming
 * the source, so a caller gets the whole trace or none of it. Load only fetches the file's text
 * and hands it to Parse.
 */
#include "platform/headpose/ImuTrace.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/NumberText.h"

namespace platform {

namespace {

constexpr float kDeg2Rad = 0.017453292519943295f;

// Drops '\r' at the end only, which is where a file with CRLF line ends leaves it once the text is
// cut at '\n'.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The fields are views into line, so its text must outlive them. Empty fields are kept to hold the
// positions in step with the header: "a,,b" gives three fields and "a," gives two.
std::vector<std::string_view> SplitCommas(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        out.push_back(
            Trim(line.substr(start, comma == std::string_view::npos ? line.npos : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

// Spreadsheets write " 1.5" and "+2": both are numbers here.
bool Number(std::string_view text, double& out) {
    // out is written only on success.
    const engine::Result<double> n = engine::NumberText::Parse<double>(text, {.lenient = true});
    if (n) out = *n;
    return n.IsOk();
}

// Where each known column sits in the file (-1: absent).
struct Columns {
    int time = -1;
    int gyroRad[3] = {-1, -1, -1}, gyroDeg[3] = {-1, -1, -1};
    int acc[3] = {-1, -1, -1}, mag[3] = {-1, -1, -1}, truth[4] = {-1, -1, -1, -1};
    int heading = -1;
};

// Returns the address of the column's entry rather than a flag, so that Parse can both see whether
// it is already taken and store the position there. Names must match exactly; an unknown one gives
// null.
int* Slot(Columns& c, std::string_view name) {
    static const char* const axes = "xyz";
    if (name == "time_s") return &c.time;
    if (name == "heading_deg") return &c.heading;
    for (int i = 0; i < 3; ++i) {
        const std::string a(1, axes[i]);
        if (name == "gyro_" + a + "_rad_s") return &c.gyroRad[i];
        if (name == "gyro_" + a + "_deg_s") return &c.gyroDeg[i];
        if (name == "acc_" + a + "_m_s2") return &c.acc[i];
        if (name == "mag_" + a + "_ut") return &c.mag[i];
    }
    // This order is that of Columns::truth and of the w, x, y, z arguments Parse gives to
    // glm::quat.
    static const char* const quat[] = {"true_w", "true_x", "true_y", "true_z"};
    for (int i = 0; i < 4; ++i)
        if (name == quat[i]) return &c.truth[i];
    return nullptr;
}

// "" when all or none of the group are there; otherwise the name of one that is missing.
template <int N>
std::string Incomplete(const int (&group)[N], const char* const (&names)[N], bool& present) {
    int found = 0;
    for (int i = 0; i < N; ++i) found += group[i] >= 0;
    // An absent group and a full one both return "", so present is what tells them apart. With
    // only acc_x and acc_z in the file, found is 2 and the name returned is acc_y_m_s2.
    present = found == N;
    if (found == 0 || found == N) return "";
    for (int i = 0; i < N; ++i)
        if (group[i] < 0) return names[i];
    return "";
}

}  // namespace

engine::Result<ImuTrace> ImuTrace::Parse(std::string_view text, const std::string& name) {
    Columns c;
    int columnCount = 0;
    bool haveHeader = false, degrees = false;
    std::vector<std::string_view> header;
    ImuTrace trace;
    // Row 0 stands for a fault of the whole source and leaves the row out of the message.
    auto fail = [&](int row, const std::string& why) {
        return engine::Status::Failure(
            name + (row > 0 ? ": row " + std::to_string(row) : std::string()) + ": " + why);
    };
    int row = 0;
    size_t pos = 0;
    // The last line sets pos to size + 1, which ends the loop. Text ending in a newline gives one
    // more, empty line, which is skipped; empty text falls through to "no header row".
    while (pos <= text.size()) {
        const size_t nl = text.find('\n', pos);
        const std::string_view line =
            Trim(text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos));
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        // Blank and comment lines count too, so the number in an error is the line a text editor
        // shows.
        ++row;
        if (line.empty() || line.front() == '#') continue;
        const auto fields = SplitCommas(line);
        if (!haveHeader) {
            header = fields;
            columnCount = int(fields.size());
            for (int i = 0; i < columnCount; ++i) {
                int* slot = Slot(c, fields[i]);
                if (!slot) return fail(row, "unknown column \"" + std::string(fields[i]) + "\"");
                // Entries start at -1, so a position already there means an earlier field had the
                // same name.
                if (*slot >= 0)
                    return fail(row, "column \"" + std::string(fields[i]) + "\" appears twice");
                *slot = i;
            }
            if (c.time < 0) return fail(row, "no time_s column");
            static const char* const gr[] = {"gyro_x_rad_s", "gyro_y_rad_s", "gyro_z_rad_s"};
            static const char* const gd[] = {"gyro_x_deg_s", "gyro_y_deg_s", "gyro_z_deg_s"};
            static const char* const ac[] = {"acc_x_m_s2", "acc_y_m_s2", "acc_z_m_s2"};
            static const char* const mg[] = {"mag_x_ut", "mag_y_ut", "mag_z_ut"};
            static const char* const tq[] = {"true_w", "true_x", "true_y", "true_z"};
            bool rad = false, deg = false;
            // These calls also set rad, deg and the trace's has flags, so they must come before
            // the checks below. The braced list runs them in order, and the first group with a gap
            // is the one reported.
            for (const std::string& missing :
                 {Incomplete(c.gyroRad, gr, rad), Incomplete(c.gyroDeg, gd, deg),
                  Incomplete(c.acc, ac, trace.hasAcceleration),
                  Incomplete(c.mag, mg, trace.hasField), Incomplete(c.truth, tq, trace.hasTruth)})
                if (!missing.empty()) return fail(row, "no " + missing + " column");
            // Equal flags mean both units or neither; exactly one full set is required.
            if (rad == deg)
                return fail(row, rad ? "gyroscope given both in rad/s and deg/s"
                                     : "no gyroscope columns (gyro_x_rad_s or gyro_x_deg_s ...)");
            degrees = deg;
            trace.hasHeading = c.heading >= 0;
            if (trace.hasHeading && trace.hasField)
                return fail(row, "compass given both as heading_deg and as mag_*_ut");
            haveHeader = true;
            continue;
        }
        // Checked before the values are read, since the loops and the column map index fields by
        // the header's positions.
        if (int(fields.size()) != columnCount)
            return fail(row, std::to_string(fields.size()) + " fields, the header names " +
                                 std::to_string(columnCount));
        double v[32];
        if (columnCount > 32) return fail(row, "too many columns");
        for (int i = 0; i < columnCount; ++i)
            if (!Number(fields[i], v[i]))
                return fail(row, std::string(header[i]) + " is not a number: \"" +
                                     std::string(fields[i]) + "\"");
        ImuSample s;
        s.timeSeconds = v[c.time];
        // Negated so that an equal time fails, as would a NaN. TraceImu integrates over the
        // differences between neighbouring times, so they have to be positive.
        if (!trace.samples.empty() && !(s.timeSeconds > trace.samples.back().timeSeconds))
            return fail(row, "time does not increase");
        const int* g = degrees ? c.gyroDeg : c.gyroRad;
        const float unit = degrees ? kDeg2Rad : 1.0f;
        // Samples hold rad/s whichever unit the file used: 90 deg/s is stored as about 1.5708.
        s.gyroRadiansPerSecond = glm::vec3(float(v[g[0]]), float(v[g[1]]), float(v[g[2]])) * unit;
        if (trace.hasAcceleration) {
            s.hasAcceleration = true;
            s.accelerationMs2 = {float(v[c.acc[0]]), float(v[c.acc[1]]), float(v[c.acc[2]])};
        }
        if (trace.hasField) {
            s.hasField = true;
            s.field = {float(v[c.mag[0]]), float(v[c.mag[1]]), float(v[c.mag[2]])};
        }
        if (trace.hasHeading) {
            s.hasHeading = true;
            // fmod keeps the sign, hence the added turn and the second fmod: -10 becomes 350, and
            // 370 becomes 10, then 370, then 10 again.
            s.headingDegrees = float(std::fmod(std::fmod(v[c.heading], 360.0) + 360.0, 360.0));
        }
        if (trace.hasTruth) {
            const glm::quat q{float(v[c.truth[0]]), float(v[c.truth[1]]), float(v[c.truth[2]]),
                              float(v[c.truth[3]])};
            // Recorded values are rounded text, so the quaternion is scaled back to unit length. A
            // length near zero has no direction to keep and is refused before the division.
            const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
            if (!(n > 1e-6f)) return fail(row, "the true orientation is all zero");
            s.hasTruth = true;
            s.truth = glm::quat(q.w / n, q.x / n, q.y / n, q.z / n);
        }
        trace.samples.push_back(s);
    }
    if (!haveHeader) return fail(0, "no header row");
    // A trace returned as a success therefore has at least one sample.
    if (trace.samples.empty()) return fail(0, "no samples");
    return trace;
}

engine::Result<ImuTrace> ImuTrace::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return engine::Status::Failure("cannot read the trace " + path);
    std::stringstream text;
    text << in.rdbuf();
    // Parse views a temporary string that lives until this statement ends; that is enough, because
    // the samples hold numbers and no views.
    return Parse(text.str(), path);
}

}  // namespace platform

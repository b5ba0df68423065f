// Writes the phone intro's per-frame tables (560 frames at 60 fps) to assets/baked/.
// Each table is authored as keys joined by ease-in-out segments; run it again after changing
// a key and commit the output.
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every table gets exactly this many entries, about 9.3 s of playback.
constexpr int kFrames = 560;
constexpr double kPi = 3.14159265358979323846;

using Vec = std::vector<double>;

struct Key {
    int frame;
    Vec value;
};

// Maps 0..1 onto itself with zero slope at both ends, so motion starts and stops softly at each
// key; 0.25 gives 0.146 and 0.5 gives 0.5.
double Ease(double u) { return 0.5 - 0.5 * std::cos(kPi * u); }

// The result has the size of a, so b needs at least as many components.
Vec Lerp(const Vec& a, const Vec& b, double t) {
    Vec out(a.size());
    for (size_t i = 0; i < a.size(); ++i) out[i] = a[i] + (b[i] - a[i]) * t;
    return out;
}

Vec Slerp(const Vec& a, Vec b, double t) {
    double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (dot < 0) {
        // A quaternion and its negative are the same rotation, so flipping b on a negative dot
        // product takes the shorter way round. b is passed by value, which leaves the key itself
        // unchanged.
        for (double& c : b) c = -c;
        dot = -dot;
    }
    // For nearly equal rotations sin(theta) comes close to zero and dividing by it would lose
    // precision, so a straight blend brought back to unit length is used. Held keys, with the same
    // value twice, go this way.
    if (dot > 0.9995) {
        Vec out = Lerp(a, b, t);
        double n = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
        for (double& c : out) c /= n;
        return out;
    }
    const double theta = std::acos(dot);
    const double s = std::sin(theta);
    const double wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return {a[0] * wa + b[0] * wb, a[1] * wa + b[1] * wb, a[2] * wa + b[2] * wb,
            a[3] * wa + b[3] * wb};
}

// Keys must start at frame 0; the last key holds to the end.
std::vector<Vec> Build(const std::vector<Key>& keys, bool spherical) {
    std::vector<Vec> out;
    // k only moves forward. The loop leaves key k at or before f and key k + 1 after it, so the
    // divisor is positive as long as the frames ascend. For the phone's x at frame 215, halfway
    // from 100 to 330, the eased share is 0.5 and the value 0.43484.
    size_t k = 0;
    for (int f = 0; f < kFrames; ++f) {
        while (k + 1 < keys.size() && keys[k + 1].frame <= f) ++k;
        if (k + 1 >= keys.size()) {
            out.push_back(keys.back().value);
            continue;
        }
        const Key& a = keys[k];
        const Key& b = keys[k + 1];
        const double u = Ease(double(f - a.frame) / double(b.frame - a.frame));
        out.push_back(spherical ? Slerp(a.value, b.value, u) : Lerp(a.value, b.value, u));
    }
    return out;
}

// Derives w from unit length and takes it as zero or positive. The max keeps rounding from handing
// sqrt a negative number. Quat(0.406138, 0, 0) has w = 0.9138.
Vec Quat(double x, double y, double z) {
    return {x, y, z, std::sqrt(std::max(0.0, 1 - x * x - y * y - z * z))};
}

// A rise from 0 to 1 between two frames whose first and last samples are given; the middle
// follows the ease between the given ends.
std::vector<Vec> Rise(int firstFrame, int lastFrame, const std::vector<double>& head,
                      const std::vector<double>& tail) {
    std::vector<Vec> out(kFrames);
    // Frames before the window stay 0 and those after it stay 1; the samples and the eased middle
    // overwrite the window itself.
    for (int f = 0; f < kFrames; ++f) out[f] = {f < firstFrame ? 0.0 : 1.0};
    // The ease runs between the last head sample and the first tail sample, so neither list may be
    // empty. For frames 352 to 369 with three and two samples these are 354 and 368, and the loop
    // fills 355 to 367.
    const int midFirst = firstFrame + int(head.size()) - 1;
    const int midLast = lastFrame - int(tail.size()) + 1;
    for (size_t i = 0; i < head.size(); ++i) out[firstFrame + i] = {head[i]};
    for (size_t i = 0; i < tail.size(); ++i) out[midLast + i] = {tail[i]};
    const double from = head.back(), to = tail.front();
    for (int f = midFirst + 1; f < midLast; ++f) {
        const double u = double(f - midFirst) / double(midLast - midFirst);
        out[f] = {from + (to - from) * Ease(u)};
    }
    return out;
}

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", v);
    std::string s = buf;
    // Negative zero would print as -0.
    if (s == "-0") s = "0";
    return s;
}

bool Write(const std::string& dir, const std::string& name, const std::string& kind,
           const std::vector<Vec>& values, bool asBool = false) {
    std::ostringstream o;
    o << "{\n  \"track\": \"" << name << "\",\n  \"kind\": \"" << kind
      << "\",\n  \"framesPerSecond\": 60,\n  \"values\": [";
    for (size_t i = 0; i < values.size(); ++i) {
        o << (i ? "," : "") << (i % 8 == 0 ? "\n    " : " ");
        if (asBool) {
            o << (values[i][0] > 0.5 ? "true" : "false");
        } else if (values[i].size() == 1) {
            o << Number(values[i][0]);
        } else {
            o << "[";
            for (size_t c = 0; c < values[i].size(); ++c)
                o << (c ? ", " : "") << Number(values[i][c]);
            o << "]";
        }
    }
    o << "\n  ]\n}\n";
    const std::string path = dir + "/" + name + ".json";
    // The table is written beside its target and renamed only once complete, so a failed write
    // leaves the earlier table as it was.
    const std::string temp = path + ".tmp";
    {
        // The block closes the file before the rename. The flush test also catches a file that
        // could not be opened.
        std::ofstream f(temp, std::ios::trunc);
        f << o.str();
        if (!f.flush()) {
            std::cerr << "bake_tracks: cannot write " << temp << "\n";
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::cerr << "bake_tracks: cannot replace " << path << "\n";
        return false;
    }
    std::cout << "wrote " << path << "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bake_tracks OUTPUT_DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    // The &= below evaluates its right side every time, so one failed table does not stop the
    // others; the failure shows in the exit code.
    bool ok = true;

    std::vector<Vec> enabled(kFrames);
    // True up to and including frame 400, false from 401 on.
    for (int f = 0; f < kFrames; ++f) enabled[f] = {f <= 400 ? 1.0 : 0.0};
    ok &= Write(dir, "phone_Renderer_enabled", "bool", enabled, true);

    ok &= Write(dir, "phone_Transform_localPosition", "vector3",
                Build({{0, {0.872, 0, 0}},
                       {100, {0.872, 0, 0}},
                       {330, {-0.00232, 0, 0}},
                       {380, {0.02, 0, 0}}},
                      false));

    ok &= Write(dir, "phone_Transform_localRotation", "quaternion",
                Build({{0, {-0.707106, 0, -0.001327, 0.707106}},
                       {49, {-0.707106, 0, -0.001327, 0.707106}},
                       {101, {-0.5, -0.5, 0.5, 0.5}}},
                      true));

    // The camera's z dips behind its path on the last move, so x/y and z use their own keys.
    auto xy = Build({{0, {0, -0.1}},
                     {101, {0, -0.1}},
                     {138, {-3.32, 5.95}},
                     {151, {-3.32, 5.95}},
                     {251, {-8.53, 0.8}},
                     {356, {-8.53, 0.8}},
                     {431, {-8.54, 0}}},
                    false);
    // While x and y make a single move from 356 to 431, z goes from -6 to about -8.05 at 381 and
    // then returns to -5.91.
    auto z = Build({{0, {-6}},
                    {101, {-6}},
                    {138, {-6.44}},
                    {151, {-6.44}},
                    {251, {-6}},
                    {356, {-6}},
                    {381, {-8.048965}},
                    {431, {-5.91}}},
                   false);
    std::vector<Vec> camPos(kFrames);
    for (int f = 0; f < kFrames; ++f) camPos[f] = {xy[f][0], xy[f][1], z[f][0]};
    ok &= Write(dir, "Main_Camera_Transform_localPosition", "vector3", camPos);

    ok &= Write(dir, "Main_Camera_Transform_localRotation", "quaternion",
                Build({{0, {0, 0, 0, 1}},
                       {101, {0, 0, 0, 1}},
                       {137, Quat(0.406138, 0, 0)},
                       {201, Quat(0.25, -0.260162, 0.175003)},
                       {251, {0.119145, 0, 0, 0.992877}},
                       {351, {0.119145, 0, 0, 0.992877}},
                       {378, {0, 0, 0, 1}}},
                      true));

    ok &= Write(dir, "Main_Camera_GameDisplayScript_t", "float",
                Rise(352, 369, {0.000228, 0.012067, 0.040338}, {0.975303, 0.995863}));
    // The given samples cover 465 to 467 and 490 to 491, which leaves 468 to 489 to the ease.
    ok &= Write(dir, "Main_Camera_GameDisplayScript_texT", "float",
                Rise(465, 491, {0.00137, 0.009795, 0.025383}, {0.989796, 0.99847}));
    return ok ? 0 : 1;
}

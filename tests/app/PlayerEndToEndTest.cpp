// The player as a person runs it, headless, against the local service: start scene to the
// advert interlude and back, twice, then with the service away and back.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "devservice/CommandLine.h"
#include "devservice/ServiceDatabase.h"
#include "devservice/ServiceServer.h"
#include "engine/audio/WavReader.h"
#include "platform/headpose/ImuTrace.h"
#include "tests/app/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using devservice::ServiceDatabase;

std::string Assets() {
    const char* env = std::getenv("WASP_ASSETS");
    return env ? env : "assets";
}

// The sound of a whole ride as audio.wav holds it: placed sources make the two channels differ,
// the master limiter leaves no sample at the 16-bit limits, and the beds leave no silent gap from
// the party scene's start to the interlude's.
void ExpectTheRideSoundsWhole(const fs::path& out) {
    std::ifstream in(out / "summary.json");
    const auto summary = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(summary.is_discarded()) << "summary.json";
    double party = -1, interlude = -1;
    for (const auto& s : summary.value("scenes", nlohmann::json::array())) {
        const std::string name = s.value("name", "");
        if (name == "party" && party < 0) party = s.value("audioSeconds", -1.0);
        if (name == "interlude" && party >= 0 && interlude < 0)
            interlude = s.value("audioSeconds", -1.0);
    }
    ASSERT_GT(party, 0.0);
    ASSERT_GT(interlude, party + 10.0);

    const auto wav = engine::WavReader::ReadFile((out / "audio.wav").string());
    ASSERT_TRUE(wav.Ok()) << wav.message;
    const engine::AudioClip& clip = wav.clip;
    ASSERT_EQ(clip.Channels(), 2);
    const int rate = clip.SampleRateHz();
    ASSERT_GE(clip.Frames(), static_cast<size_t>(interlude * rate));

    float peak = 0.0f;
    for (size_t f = 0; f < clip.Frames(); ++f)
        peak = std::max({peak, std::abs(clip.Sample(f, 0)), std::abs(clip.Sample(f, 1))});
    EXPECT_LE(peak, 0.8913f + 1.0f / 32768.0f) << "above -1 dBFS";
    EXPECT_LT(peak, 32767.0f / 32768.0f) << "a clipped sample";

    // 10 ms blocks below -60 dBFS count as silence.
    const auto from = static_cast<size_t>(party * rate);
    const auto to = static_cast<size_t>(interlude * rate);
    const size_t block = rate / 100;
    double side = 0.0, mid = 0.0;
    size_t silentRun = 0, longestSilentRun = 0;
    double longestEndsAt = 0.0;
    for (size_t b = from; b + block <= to; b += block) {
        float loudest = 0.0f;
        for (size_t f = b; f < b + block; ++f) {
            const float l = clip.Sample(f, 0), r = clip.Sample(f, 1);
            loudest = std::max({loudest, std::abs(l), std::abs(r)});
            side += (l - r) * (l - r);
            mid += (l + r) * (l + r);
        }
        silentRun = loudest < 0.001f ? silentRun + 1 : 0;
        if (silentRun > longestSilentRun) {
            longestSilentRun = silentRun;
            longestEndsAt = static_cast<double>(b + block) / rate;
        }
    }
    EXPECT_LE(longestSilentRun * 0.01, 0.5) << "silent until " << longestEndsAt << " s";
    // A cue the scene points at a missing or sleeping source goes unheard.
    std::ifstream log(out / "engine.log");
    for (std::string line; std::getline(log, line);)
        EXPECT_EQ(line.find("sound cue '"), std::string::npos) << line;
    // Left minus right carries a real share of the sound, not rounding.
    EXPECT_GT(side, 0.01 * mid);
}

class PlayerEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("wasp-e2e-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        secretFile_ = (root_ / "client.secret").string();
        std::ofstream(secretFile_) << "e2e-secret\n";
        ::chmod(secretFile_.c_str(), 0600);
    }
    void TearDown() override {
        StopService();
        fs::remove_all(root_);
    }
    void StartService(int port = 0) {
        devservice::ServiceServer::Settings s;
        s.databasePath = (root_ / "service.db").string();
        s.translationsFolder = Assets() + "/devservice/translations";
        s.clients["app-e2e"] = "e2e-secret";
        s.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(line);
        };
        server_ = std::make_unique<devservice::ServiceServer>(s);
        auto bound = server_->Start(port);
        ASSERT_TRUE(bound) << bound.Error();
        port_ = *bound;
    }
    void StopService() {
        if (server_) server_->Stop();
        server_.reset();
    }
    std::vector<std::string> TakeRequests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(requests_, {});
    }
    // Runs the player to the end of one ride (or as the extra options say); its exit code.
    int RunPlayer(const std::string& out, const std::vector<std::string>& extra = {},
                  int expected = 0) {
        const std::string url = "http://127.0.0.1:" + std::to_string(port_);
        std::vector<std::string> args = {WASP_PLAYER_BIN,
                                         "--headless",
                                         "--data-dir",
                                         (root_ / "data").string(),
                                         "--service-url",
                                         url,
                                         "--client-id",
                                         "app-e2e",
                                         "--client-secret-file",
                                         secretFile_,
                                         "--language",
                                         "Russian",
                                         "--rides",
                                         "1",
                                         "--max-seconds",
                                         "400",
                                         "--width",
                                         "160",
                                         "--height",
                                         "90",
                                         "--frame-every",
                                         "10",
                                         "--out",
                                         (root_ / out).string()};
        args.insert(args.end(), extra.begin(), extra.end());  // later options win
        const std::string logPath = (root_ / (out + ".stderr")).string();
        ChildProcess::Options o;
        o.stdoutPath = "/dev/null";
        o.stderrPath = logPath;
        const pid_t pid = ChildProcess::Start(std::move(args), o);
        if (pid < 0) return -1;
        int status = 0;
        const int code = ChildProcess::Wait(pid, &status);
        if (code != expected) {
            std::ifstream in(logPath);
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);) lines.push_back(line);
            std::string tail;
            for (size_t i = lines.size() > 40 ? lines.size() - 40 : 0; i < lines.size(); ++i)
                tail += lines[i] + "\n";
            ADD_FAILURE() << out << " ended with " << code
                          << (WIFSIGNALED(status)
                                  ? " (signal " + std::to_string(WTERMSIG(status)) + ")"
                                  : std::string())
                          << "; its last lines:\n"
                          << tail;
        }
        return code;
    }
    std::vector<fs::path> CacheFiles() {
        std::vector<fs::path> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(root_ / "data" / "Cache", ec))
            if (e.is_regular_file()) out.push_back(e.path());
        return out;
    }
    std::vector<ServiceDatabase::StoredEvent> Stored() {
        auto db = ServiceDatabase::Open((root_ / "service.db").string());
        std::vector<ServiceDatabase::StoredEvent> events;
        if (db) (*db)->Events(events);
        return events;
    }
    // Every file under the test's folder, except the given ones, that holds the text.
    std::vector<fs::path> FilesHolding(const std::string& text, const std::set<fs::path>& skip) {
        std::vector<fs::path> found;
        for (const auto& e : fs::recursive_directory_iterator(root_)) {
            if (!e.is_regular_file() || skip.count(e.path())) continue;
            std::ifstream in(e.path(), std::ios::binary);
            const std::string data((std::istreambuf_iterator<char>(in)), {});
            if (data.find(text) != std::string::npos) found.push_back(e.path());
        }
        return found;
    }
    static size_t Count(const std::vector<std::string>& lines, const std::string& fragment) {
        size_t n = 0;
        for (const auto& l : lines) n += l.find(fragment) != std::string::npos;
        return n;
    }
    // (event type, first parameter) pairs of the stored events, counted.
    std::map<std::pair<int, std::string>, int> Kinds() {
        std::map<std::pair<int, std::string>, int> kinds;
        for (const auto& e : Stored())
            ++kinds[{e.record.eventType, e.record.texts[7].value_or("")}];
        return kinds;
    }

    fs::path root_;
    std::string secretFile_;
    std::unique_ptr<devservice::ServiceServer> server_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

TEST_F(PlayerEndToEnd, TwoRidesDeliverTheFirstRunsEventsAndCacheTranslations) {
    StartService();
    ASSERT_EQ(RunPlayer("out1"), 0);
    auto first = TakeRequests();
    ASSERT_FALSE(first.empty());
    // The network check goes out first; the translation download starts beside it, so the
    // service may finish either first.
    EXPECT_GE(Count(first, "/v3/_ping"), 1u);
    EXPECT_EQ(Count(first, "language=English"), 1u);
    EXPECT_EQ(Count(first, "language=Russian"), 1u);
    EXPECT_TRUE(fs::exists(root_ / "data" / "Localization" / "English.txt"));
    EXPECT_TRUE(fs::exists(root_ / "data" / "Localization" / "Russian.txt"));
    EXPECT_TRUE(fs::exists(root_ / "out1" / "audio.wav"));
    ExpectTheRideSoundsWhole(root_ / "out1");
    EXPECT_TRUE(fs::exists(root_ / "out1" / "contact-sheet.png"));
    EXPECT_FALSE(fs::is_empty(root_ / "out1" / "frames"));
    EXPECT_FALSE(CacheFiles().empty()) << "the events of the first run wait on disk";

    ASSERT_EQ(RunPlayer("out2"), 0);
    auto second = TakeRequests();
    EXPECT_EQ(Count(second, "/v3/translations/menu"), 0u);
    const auto kinds = Kinds();
    for (const auto& [type, param] : std::vector<std::pair<int, std::string>>{{5, "FirstSession"},
                                                                              {26, "No"},
                                                                              {39, "Manual"},
                                                                              {40, "Complete"},
                                                                              {6, "FirstSession"}})
        EXPECT_EQ(kinds.count({type, param}) ? kinds.at({type, param}) : 0, 1)
            << type << " " << param;
    std::set<std::string> sessions;
    for (const auto& e : Stored())
        if (e.record.texts[7] == "FirstSession") sessions.insert(e.record.texts[1].value_or(""));
    EXPECT_EQ(sessions.size(), 1u);
    EXPECT_EQ(CacheFiles().size(), 1u) << "only the second run's own quit batch is left";

    // The client secret is key material only: no file the player or the service wrote holds it.
    EXPECT_EQ(FilesHolding("e2e-secret", {secretFile_}), std::vector<fs::path>{});
}

// A viewer opens the menu, signs in with a typed password, and the run goes on: neither the
// password nor the client secret reaches the log, settings, Cache, Localization or out/.
TEST_F(PlayerEndToEnd, NoFileTheRunWroteHoldsTheSecretOrThePassword) {
    const fs::path passwordFile = root_ / "password.txt";
    std::ofstream(passwordFile) << "Open-Sesame-42\n";
    std::ostringstream out, err;
    ASSERT_EQ(
        devservice::CommandLine::Run({"adduser", "--db", (root_ / "service.db").string(), "--email",
                                      "ann@example.com", "--password-file", passwordFile.string(),
                                      "--first", "Ann", "--last", "Lee", "--iterations", "1000"},
                                     out, err),
        0)
        << err.str();
    StartService();
    const fs::path viewer = root_ / "viewer.json";
    std::ofstream(viewer) << R"({"steps": [
        {"at": 0.1, "tapAt": [0.5, 0.93]},
        {"at": 1.0, "press": "AccountTab"},
        {"at": 1.2, "press": "LoginButton"},
        {"at": 1.4, "type": "ann@example.com", "into": "EmailInputField"},
        {"at": 1.5, "type": "Open-Sesame-42", "into": "PasswordInputField"},
        {"at": 1.6, "press": "SendButton"}]})";
    ASSERT_EQ(RunPlayer("signin", {"--viewer", viewer.string(), "--max-seconds", "12"}, 3), 3);

    std::ifstream in(root_ / "signin" / "engine.log");
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    ASSERT_NE(log.find("SigninDevice: Success"), std::string::npos) << "the sign-in really ran";
    EXPECT_NE(log.find("UserInfoRequest: Success"), std::string::npos);
    EXPECT_EQ(FilesHolding("Open-Sesame-42", {passwordFile, viewer}), std::vector<fs::path>{});
    EXPECT_EQ(FilesHolding("e2e-secret", {secretFile_}), std::vector<fs::path>{});
}

TEST_F(PlayerEndToEnd, EventsWaitOnDiskWhileTheServiceIsAwayAndArriveOnce) {
    StartService();
    const int port = port_;
    StopService();  // the port is known, nothing listens on it
    ASSERT_EQ(RunPlayer("away1"), 0);
    ASSERT_EQ(RunPlayer("away2"), 0);
    const size_t waiting = CacheFiles().size();
    EXPECT_GE(waiting, 2u);

    StartService(port);
    ASSERT_EQ(RunPlayer("back"), 0);
    const auto kinds = Kinds();
    EXPECT_EQ(kinds.count({40, "Complete"}) ? kinds.at({40, "Complete"}) : 0, 2)
        << "each offline ride's end arrives exactly once";
    EXPECT_EQ(CacheFiles().size(), 1u);
}

// Taps from a viewer script land where the menu draws its controls: in the logo scene (clear
// of the start-up advert, and of the phone intro, where any tap fast-forwards), the lens button
// changes the stored lens distance and the cross closes the menu, so the Esc that follows ends
// the run (with the menu still open it would only close it, and the run would hit its limit).
TEST_F(PlayerEndToEnd, ScriptedTapsOperateTheOpenMenuAndItsCrossClosesIt) {
    StartService();
    const fs::path viewer = root_ / "menu.json";
    std::ofstream(viewer) << R"({"steps": [
        {"at": 14, "tapAt": [0.5, 0.929], "when": "VRSetupGUI"},
        {"at": 15, "tapAt": [0.5, 0.597], "when": "LensButton"},
        {"at": 16, "tapAt": [0.84, 0.146], "when": "Preset55"},
        {"at": 17, "key": "escape", "whenGone": "MenuRoot"}]})";
    ASSERT_EQ(RunPlayer("menu", {"--viewer", viewer.string(), "--max-seconds", "21", "--width",
                                 "640", "--height", "360"}),
              0);
    std::ifstream in(root_ / "data" / "settings.txt");
    const std::string settings((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(settings.find("ZLK_lensDistance\t55"), std::string::npos) << settings;
}

// A phone without a gyroscope, a viewer who only looks: the autopilot rides all five stages on
// the tilt-and-compass head, then the script looks at the restart control until gaze dwell
// presses it, the ride begins again at stage 1 (its key object goes), and only then does a key
// end the run.
TEST_F(PlayerEndToEnd, WithoutAGyroscopeTheRideEndsAndGazeAloneRestartsIt) {
    StartService();
    const fs::path viewer = root_ / "restart.json";
    std::ofstream(viewer) << R"({"steps": [
        {"at": 0, "autopilot": true},
        {"at": 30, "lookAt": "RestartButton", "when": "RestartButton"},
        {"at": 30, "autopilot": true, "whenGone": "RestartButton"},
        {"at": 30, "key": "escape", "whenGone": "stage_candy"}]})";
    ASSERT_EQ(
        RunPlayer("restart", {"--no-gyro", "--viewer", viewer.string(), "--max-seconds", "200"}),
        0);
    std::ifstream in(root_ / "restart" / "engine.log");
    std::vector<std::string> runLines;
    for (std::string line; std::getline(in, line);)
        if (const auto at = line.find("[run] "); at != std::string::npos) {
            const std::string text = line.substr(at + 6);
            if (text.rfind("stage ", 0) == 0 || text.rfind("ride ", 0) == 0)
                runLines.push_back(text);
        }
    const std::vector<std::string> expected = {"stage 1 of 5", "stage 2 of 5", "stage 3 of 5",
                                               "stage 4 of 5", "stage 5 of 5", "ride restarted",
                                               "stage 1 of 5"};
    EXPECT_EQ(runLines, expected);
}

// The head driven by a committed sensor trace (an autopilot ride recorded with --record-imu)
// instead of the viewer: the ride completes every stage as it did when it was recorded.
TEST_F(PlayerEndToEnd, ARideReplayedFromARecordedSensorTraceCompletes) {
    StartService();
    const std::string trace = Assets() + "/traces/autopilot-ride.csv";
    ASSERT_EQ(RunPlayer("trace", {"--imu-trace", trace, "--frame-every", "1000"}), 0);
    std::ifstream in(root_ / "trace" / "summary.json");
    const std::string summary((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(summary.find("\"rides\": 1"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"stagesEnded\": 5"), std::string::npos) << summary;
    std::ifstream logIn(root_ / "trace" / "engine.log");
    const std::string log((std::istreambuf_iterator<char>(logIn)), {});
    EXPECT_NE(log.find("head: replaying " + trace), std::string::npos);
}

// Whether some socket on this machine holds UDP port `port`, on any address.
bool UdpPortBound(int port) {
    char want[8];
    std::snprintf(want, sizeof want, "%04X", port);
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream in(table);
        std::string line, slot, local;
        std::getline(in, line);  // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            fields >> slot >> local;  // local is "ADDRESS:PORT" in hex
            const size_t colon = local.rfind(':');
            if (colon != std::string::npos && local.substr(colon + 1) == want) return true;
        }
    }
    return false;
}

// A phone on the network, stood in for by the sender script: its turn reaches the head, and
// the broken lines it mixes in are counted, not fatal.
TEST_F(PlayerEndToEnd, APhoneStreamingOverUdpTurnsTheHead) {
    StartService();
    int port = 0;
    {  // a free UDP port, handed to the player
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::close(s);
    }
    const std::string script = Assets() + "/../tools/imu_udp_send.py";
    std::vector<std::string> args = {
        "/usr/bin/python3", script, std::to_string(port), "--seconds", "6",
        "--yaw-rate",       "30",   "--garbage",          "20"};
    // The sender starts once the player holds the port: a player slow to start (a loaded
    // machine, a sanitizer build) would otherwise miss the whole stream.
    pid_t sender = -1;
    std::thread starter([&] {
        for (int i = 0; i < 6000 && !UdpPortBound(port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ChildProcess::Options o;
        o.stdoutPath = "/dev/null";
        sender = ChildProcess::Start(args, o);
    });
    const fs::path recorded = root_ / "udp-trace.csv";
    // Game time runs faster than the wall clock headless: a long limit keeps the player
    // listening while the sender streams.
    const int code = RunPlayer("udp",
                               {"--imu-udp", std::to_string(port), "--record-imu",
                                recorded.string(), "--max-seconds", "40", "--frame-every", "1000"},
                               3);
    starter.join();
    ASSERT_NE(sender, -1) << "the sender did not start";
    int status = 0;
    waitpid(sender, &status, 0);
    ASSERT_EQ(code, 3);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    auto trace = platform::ImuTrace::Load(recorded.string());
    ASSERT_TRUE(trace) << trace.Error();
    double yaw = 0;  // what the head turned, in degrees, right positive
    for (size_t i = 1; i < trace->samples.size(); ++i)
        yaw += trace->samples[i].gyroRadiansPerSecond.y * 57.29578 *
               (trace->samples[i].timeSeconds - trace->samples[i - 1].timeSeconds);
    EXPECT_GT(yaw, 10.0) << "the phone's turn reached the head";
    EXPECT_LT(yaw, 6 * 30 + 1.0);
    EXPECT_TRUE(trace->hasAcceleration && trace->hasHeading);
    std::ifstream logIn(root_ / "udp" / "engine.log");
    const std::string log((std::istreambuf_iterator<char>(logIn)), {});
    EXPECT_NE(log.find("head: phone sensors on UDP port " + std::to_string(port)),
              std::string::npos);
    // The source reports its rate and what it dropped: the sender's broken lines among them.
    bool heard = false, dropped = false;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("phone sensors: ");
        if (at == std::string::npos) continue;
        heard |= line.compare(at + 15, 2, "0 ") != 0;
        dropped |= line.find(", 0 malformed") == std::string::npos;
    }
    EXPECT_TRUE(heard) << log;
    EXPECT_TRUE(dropped);
}

}  // namespace

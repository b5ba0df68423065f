// A person's window session, recorded with --record under a virtual display and driven by
// xdotool, replayed headless: the same frames, byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

// xvfb-run and the player's replays, found on PATH, their output left on the test's.
ChildProcess::Options OnPath() {
    ChildProcess::Options o;
    o.searchPath = true;
    return o;
}

class SessionReplay : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("wasp-session-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // The player's options every run here shares: a small picture, two seconds of the start
    // scene, a frame every quarter second.
    std::vector<std::string> Common(const std::string& name) const {
        const char* assets = std::getenv("WASP_ASSETS");
        return {"--assets",      assets ? assets : "assets",
                "--width",       "480",
                "--height",      "270",
                "--fixed-step",  "0.05",
                "--frame-every", "0.25",
                "--max-seconds", "2",
                "--out",         (root_ / name).string(),
                "--data-dir",    (root_ / ("data-" + name)).string()};
    }
    std::vector<std::string> Frames(const std::string& name) const {
        std::vector<std::string> frames;
        for (const auto& e : fs::directory_iterator(root_ / name / "frames"))
            frames.push_back(e.path().filename().string());
        std::sort(frames.begin(), frames.end());
        return frames;
    }

    fs::path root_;
};

TEST_F(SessionReplay, ARecordedWindowSessionReplaysHeadlessToTheSameFrames) {
    if (!ChildProcess::OnPath("xvfb-run") || !ChildProcess::OnPath("xdotool"))
        GTEST_SKIP() << "xvfb-run or xdotool is missing (scripts/install-deps installs them): "
                        "no window session is recorded";
    const fs::path session = root_ / "session.json";
    std::string player = "'" WASP_PLAYER_BIN "' --window --record '" + session.string() + "'";
    for (const auto& a : Common("window")) player += " '" + a + "'";
    // In the window: turn the head with the right button held, click the menu button at the
    // bottom, type a key, close the menu with Esc. The pointer stays inside the window, whose
    // focus follows it on a display without a window manager.
    const std::string drive = "FIRST='" +
                              (root_ / "window" / "frames" / "frame_00000.png").string() + "'\n" +
                              player + " >'" + (root_ / "window.out").string() + "' 2>&1 &\n" +
                              R"(pid=$!
w=
for i in $(seq 1 400); do
  w=$(xdotool search --name 'Wasp Party' 2>/dev/null | head -n 1)
  [ -n "$w" ] && break
  sleep 0.05
done
[ -n "$w" ] || { kill $pid; exit 90; }
# The first frame is on screen once its picture is written.
for i in $(seq 1 400); do [ -e "$FIRST" ] && break; sleep 0.05; done
sleep 0.2
xdotool mousemove --window "$w" 240 135 mousedown 3
for i in 1 2 3 4 5 6; do xdotool mousemove_relative -- 10 3; sleep 0.03; done
xdotool mouseup 3 mousemove --window "$w" 240 256 click 1
sleep 0.4
xdotool key a key Escape
wait $pid
)";
    const fs::path script = root_ / "drive.sh";
    std::ofstream(script) << drive;
    const int windowCode = ChildProcess::Run(
        {"xvfb-run", "-a", "-s", "-screen 0 800x600x24", "sh", script.string()}, OnPath());
    ASSERT_NE(windowCode, 90) << "the window did not appear\n"
                              << ChildProcess::ReadAll(root_ / "window.out");
    // The --max-seconds limit ends the session.
    ASSERT_EQ(windowCode, 3) << ChildProcess::ReadAll(root_ / "window.out");
    const auto recorded = nlohmann::json::parse(ChildProcess::ReadAll(session), nullptr, false);
    ASSERT_TRUE(recorded.is_object()) << ChildProcess::ReadAll(session);
    const std::string steps = recorded["steps"].dump();
    for (const char* what : {"\"yaw\"", "\"0\":true", "\"escape\":true", "\"text\"", "\"reply\""})
        EXPECT_NE(steps.find(what), std::string::npos) << what << " not recorded: " << steps;

    std::vector<std::string> replay = {WASP_PLAYER_BIN, "--headless", "--viewer", session.string()};
    for (const auto& a : Common("replay")) replay.push_back(a);
    ASSERT_EQ(ChildProcess::Run(replay, OnPath()), 3);
    // A headless run with nothing done, to show the session did change what is drawn.
    const fs::path idle = root_ / "idle.json";
    std::ofstream(idle) << R"({"steps": []})";
    std::vector<std::string> still = {WASP_PLAYER_BIN, "--headless", "--viewer", idle.string()};
    for (const auto& a : Common("idle")) still.push_back(a);
    ASSERT_EQ(ChildProcess::Run(still, OnPath()), 3);

    const auto frames = Frames("window");
    ASSERT_EQ(frames.size(), 9u);
    ASSERT_EQ(Frames("replay"), frames);
    int changedByTheSession = 0;
    for (const auto& f : frames) {
        const std::string shown = ChildProcess::ReadAll(root_ / "window" / "frames" / f);
        EXPECT_EQ(ChildProcess::ReadAll(root_ / "replay" / "frames" / f), shown) << f << " differs";
        changedByTheSession += ChildProcess::ReadAll(root_ / "idle" / "frames" / f) != shown;
    }
    EXPECT_GT(changedByTheSession, 0) << "the session's input changed nothing on screen";
}

}  // namespace

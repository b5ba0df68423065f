// A short soak of the real player: what it holds at the end of each ride must not grow.
// tools/soak.sh runs the long form of the same check.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/app/ChildProcess.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizedHeap = true;
#else
constexpr bool kSanitizedHeap = false;
#endif
#else
constexpr bool kSanitizedHeap = false;
#endif

namespace fs = std::filesystem;

class Soak : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("wasp-soak-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // The player's exit code, or -1 when it could not start or did not exit on its own.
    int RunPlayer(int rides) {
        std::vector<std::string> args = {WASP_PLAYER_BIN, "--headless",
                                         "--rides",       std::to_string(rides),
                                         "--width",       "64",
                                         "--height",      "36",
                                         "--fixed-step",  "0.05",
                                         "--frame-every", "1000",
                                         "--max-seconds", "900",
                                         "--data-dir",    (root_ / "data").string(),
                                         "--out",         (root_ / "out").string()};
        ChildProcess::Options o;
        o.stdoutPath = "/dev/null";
        o.stderrPath = (root_ / "stderr.log").string();
        // The software renderer's worker threads keep a block of some 35 MiB of scene memory
        // alive or not depending on the machine's load; drawing on the player's own thread
        // leaves only our heap in the sample (64x36 costs nothing to draw).
        o.env["LP_NUM_THREADS"] = "0";
        return ChildProcess::Run(std::move(args), o);
    }
    std::string StderrTail() const {
        std::ifstream in(root_ / "stderr.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::string tail;
        for (size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i)
            tail += lines[i] + "\n";
        return tail;
    }

    fs::path root_;
};

TEST_F(Soak, OpenFilesAndMemoryHoldStillAfterTheFirstRide) {
    constexpr int kRides = 3;
    ASSERT_EQ(RunPlayer(kRides), 0) << StderrTail();
    std::ifstream in(root_ / "out" / "summary.json");
    const auto summary =
        nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    ASSERT_TRUE(summary.is_object());
    const auto& samples = summary["rideSamples"];
    ASSERT_TRUE(samples.is_array());
    ASSERT_EQ(samples.size(), static_cast<size_t>(kRides)) << samples.dump();
    const int firstFiles = samples[0].value("openFiles", -1);
    EXPECT_GT(firstFiles, 2);
    for (int i = 0; i < kRides; ++i) {
        SCOPED_TRACE(samples[i].dump());
        EXPECT_EQ(samples[i].value("ride", 0), i + 1);
        // Fewer is fine: an idle connection to the in-process service closes on its own timer.
        EXPECT_LE(samples[i].value("openFiles", -1), firstFiles) << "a descriptor left open";
        EXPECT_GT(samples[i].value("residentMiB", 0.0), 1.0);
    }
    // The live heap is what a leak grows: with the renderer on the player's thread it holds
    // within a fraction of a MiB from ride to ride, so a few MiB more is a leak.
    // Under AddressSanitizer its own allocator keeps the books and mallinfo2 reads 0.
    const double heapFirst = samples[0].value("heapMiB", 0.0);
    if (!kSanitizedHeap) {
        EXPECT_GT(heapFirst, 1.0);
        for (int i = 1; i < kRides; ++i)
            EXPECT_LE(samples[i].value("heapMiB", 0.0), heapFirst + 4.0) << samples.dump();
    }
    // The same rule as the long soak, over the few rides there are: the last ride may not stand
    // more than 10% and 20 MiB above the rides before it (memory outside the heap counts here).
    const double before =
        std::max(samples[0].value("residentMiB", 0.0), samples[1].value("residentMiB", 0.0));
    const double last = samples[kRides - 1].value("residentMiB", 0.0);
    EXPECT_FALSE(last > before * 1.10 && last - before > 20.0) << samples.dump();
}

}  // namespace

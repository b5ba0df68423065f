// The player as an operator meets it when the disk, the data folder or the service misbehave:
// no usage event is lost in silence, and summary.json says where each batch went.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/app/ChildProcess.h"
#include "tests/platform/SmallDisk.h"
#include "tests/service/ScriptedServer.h"

namespace {

namespace fs = std::filesystem;
using service::test::Reply;
using service::test::ScriptedServer;

// Damages the disk, the data folder or the service in one way per test, runs the real player
// binary as a child process, and judges it from outside. The evidence is its exit code,
// summary.json, engine.log and the files left in the data folder. A test prepares Data() first,
// calls Run with an output name, then passes that same name to Summary, Stderr and EngineLog. Runs
// within one test share the data folder, so the batch one run leaves at quit is the next run's
// input.
class EventLoss : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name plus process id keeps tests running side by side out of each other's folders.
        root_ = fs::temp_directory_path() /
                ("wasp-loss-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        // Also creates root_, which has to exist before Run can point the child's stderr at a file
        // in it.
        fs::create_directories(Data());
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path Data() const { return root_ / "data"; }
    fs::path Cache() const { return Data() / "Cache"; }

    // One short headless run (the time limit ends it: exit 3 when nothing was lost); its exit
    // code. `extra` adds options, such as another service.
    int Run(const std::string& out, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {WASP_PLAYER_BIN, "--headless",
                                         "--data-dir",    Data().string(),
                                         "--max-seconds", "6",
                                         "--width",       "64",
                                         "--height",      "36",
                                         "--frame-every", "100",
                                         "--out",         (root_ / out).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        ChildProcess::Options o;
        o.stdoutPath = "/dev/null";
        // Sits beside the output folder rather than inside it, so the file can be opened before
        // the player has made that folder.
        o.stderrPath = (root_ / (out + ".stderr")).string();
        return ChildProcess::Run(std::move(args), o);
    }
    nlohmann::json Summary(const std::string& out) const {
        std::ifstream in(root_ / out / "summary.json");
        // With exceptions off, a missing or broken summary parses to a discarded value instead of
        // throwing at this point.
        return nlohmann::json::parse(in, nullptr, false);
    }
    std::string Stderr(const std::string& out) const {
        std::ifstream in(root_ / (out + ".stderr"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every line whole (the console shortens long warnings).
    std::string EngineLog(const std::string& out) const {
        std::ifstream in(root_ / out / "engine.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Finds what the player moved out of the way: siblings of `what` whose names begin with its
    // own name plus ".aside-", so Cache matches "Cache.aside-1" but not Cache itself. The parent
    // folder must exist, since this iterator throws otherwise.
    std::vector<fs::path> Aside(const fs::path& what) const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(what.parent_path()))
            if (e.path().filename().string().rfind(what.filename().string() + ".aside-", 0) == 0)
                found.push_back(e.path());
        return found;
    }
    // A missing Cache folder counts as zero files, because the error code turns the failed open
    // into an empty loop. Subfolders add nothing.
    size_t CacheFiles() const {
        size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Cache(), ec)) n += e.is_regular_file();
        return n;
    }

    fs::path root_;
};

TEST_F(EventLoss, FilesInPlaceOfTheCacheFoldersAreMovedAsideAndTheEventsKept) {
    // The temporary stream closes at the end of the statement, so a plain file already holds the
    // folder's name when the player starts.
    std::ofstream(Cache()) << "in the way";
    std::ofstream(Data() / ".partial") << "in the way too";
    EXPECT_EQ(Run("out"), 3) << Stderr("out");
    EXPECT_EQ(Aside(Cache()).size(), 1u);
    EXPECT_EQ(Aside(Data() / ".partial").size(), 1u);
    EXPECT_NE(EngineLog("out").find("moved aside to"), std::string::npos);
    const auto s = Summary("out");
    EXPECT_EQ(s["exitReason"], "limit");
    EXPECT_EQ(s["eventsLost"], 0);
    EXPECT_EQ(s["batchesLost"], 0);
    EXPECT_GE(s["batchFilesKept"].get<int>(), 1) << "the quit batch waits for the next run";
    // Holds the summary's own figure against a count of the real folder, so a wrong report fails
    // even when the files are right.
    EXPECT_EQ(s["batchFilesKept"].get<size_t>(), CacheFiles());
}

TEST_F(EventLoss, ADamagedEmbeddedServiceIsMadeAfreshAndTheRideGoesOn) {
    // Fatal on failure: the cases below overwrite files this run creates, and the first case also
    // needs its quit batch to deliver.
    ASSERT_EQ(Run("first"), 3) << Stderr("first");  // makes the credential and the database
    const fs::path folder = Data() / "EmbeddedService";
    struct Case {
        const char* what;
        fs::path file;
        std::string garbage;
        const char* line;
    };
    const Case cases[] = {
        {"garbled client id", folder / "client-id", "app \"x\",\x01\n", "credential was damaged"},
        {"database not a database", folder / "service.db", std::string(8192, '\x5a'),
         "database was damaged"},
    };
    int n = 0;
    // The cases build on each other. "first" leaves a batch, run0 delivers it and leaves its own,
    // and run1 delivers that one, so each run ends with a single file kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(c.file, std::ios::trunc | std::ios::binary) << c.garbage;
        const std::string out = "run" + std::to_string(n++);
        EXPECT_EQ(Run(out), 3) << Stderr(out);
        const std::string err = EngineLog(out);
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
        EXPECT_NE(err.find("the ride goes on"), std::string::npos);
        // Each case damages a different file, so the count starts from zero both times.
        EXPECT_EQ(Aside(c.file).size(), 1u);
        const auto s = Summary(out);
        // Online again: the previous run's quit batch reached the fresh service.
        EXPECT_GE(s["batchUploadsDelivered"].get<int>(), 1) << s.dump();
        EXPECT_EQ(s["batchUploadsRefused"], 0);
        EXPECT_EQ(s["eventsLost"], 0);
        EXPECT_EQ(s["batchFilesKept"], 1) << "only this run's own quit batch";
    }
}

TEST_F(EventLoss, RefusedBatchesStayAndAreCountedApartFromTheDelivered) {
    // Earlier runs left their batches; this service refuses them for now (too large, storage
    // failing), as the embedded service did on a full disk.
    fs::create_directories(Cache());
    // Valid JSON arrays without events: enough to be offered for upload, and easy to recognise by
    // name afterwards.
    for (const char* name : {"ebatch-a.txt", "ebatch-b.txt"}) std::ofstream(Cache() / name) << "[]";
    struct Case {
        int status;
        const char* message;
    };
    const Case cases[] = {{413, "PayloadTooLarge"}, {500, "DatabaseError"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ScriptedServer server;
        ASSERT_TRUE(server.Ok());
        // The ping succeeds, so the refusal comes from the batch endpoint alone and not from a
        // service that seems to be away.
        server.Script("/v3/_ping", Reply{200, ScriptedServer::PingReply(1)});
        server.Script(
            "/v3/events/batch",
            Reply{c.status, std::string(R"({"status":"error","message":")") + c.message + "\"}"});
        const fs::path secret = root_ / "secret";
        std::ofstream(secret) << "s3cret\n";
        fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
        const std::string out = "refused" + std::to_string(n++);
        EXPECT_EQ(Run(out, {"--service-url", server.Url(), "--client-id", "app-7",
                            "--client-secret-file", secret.string()}),
                  3)
            << Stderr(out);
        const auto s = Summary(out);
        EXPECT_EQ(s["batchUploadsDelivered"], 0) << s.dump();
        // A lower bound, because the Cache carries over: the second case can also meet the batch
        // the first case's run left, on top of the two planted files.
        EXPECT_GE(s["batchUploadsRefused"].get<size_t>(), 2u);
        EXPECT_EQ(s["batchFilesDiscarded"], 0);
        EXPECT_EQ(s["eventsLost"], 0);
        EXPECT_EQ(s["batchFilesKept"].get<size_t>(), CacheFiles());
        EXPECT_TRUE(fs::exists(Cache() / "ebatch-a.txt"));
        EXPECT_TRUE(fs::exists(Cache() / "ebatch-b.txt"));
    }
}

TEST_F(EventLoss, EventsThatCannotBeWrittenAtQuitAreLostAndTheRunSaysSo) {
    // Only the data folder is put on the small disk. The output folder lies beside it under root_,
    // so the log and the summary can still be written when the data folder is full. As a local,
    // the disk is gone before TearDown removes root_.
    platform::test::SmallDisk disk(Data());
    if (!disk.IsTmpfs())
        GTEST_SKIP() << "needs a small tmpfs of its own: a file size limit would stop the summary "
                        "and the log as well";
    // Made before the disk is filled, so the folder is in place and it is the batch file itself
    // that finds no room.
    fs::create_directories(Cache());
    ASSERT_TRUE(disk.Fill());
    // The exit code is held and the space released before anything is checked, so a failed check
    // cannot leave the disk full.
    const int code = Run("out");
    disk.Free();
    EXPECT_EQ(code, 4) << Stderr("out");
    EXPECT_NE(EngineLog("out").find("events lost at quit"), std::string::npos);
    const auto s = Summary("out");
    EXPECT_EQ(s["exitReason"], "events lost");
    EXPECT_GE(s["eventsLost"].get<int>(), 1);
    // The whole quit batch goes as one unit: one batch lost, at least one event in it, and exit
    // code 4 in place of the usual 3.
    EXPECT_EQ(s["batchesLost"], 1);
    EXPECT_EQ(s["batchFilesKept"], 0);
}

}  // namespace

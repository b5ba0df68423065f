// The player killed at random moments while it records and writes usage events: every batch
// file left behind is complete, and a later run with the service up delivers them all, once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "devservice/ServiceDatabase.h"
#include "devservice/ServiceServer.h"
#include "tests/app/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

class KillSafety : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("wasp-kill-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        secretFile_ = (root_ / "client.secret").string();
        std::ofstream(secretFile_) << "kill-secret\n";
        ::chmod(secretFile_.c_str(), 0600);
    }
    void TearDown() override {
        if (server_) server_->Stop();
        fs::remove_all(root_);
    }
    std::unique_ptr<devservice::ServiceServer> MakeServer() {
        devservice::ServiceServer::Settings s;
        s.databasePath = (root_ / "service.db").string();
        s.clients["app-kill"] = "kill-secret";
        s.log = [](const std::string&) {};
        return std::make_unique<devservice::ServiceServer>(s);
    }
    pid_t Spawn(int port, double maxSeconds) {
        std::vector<std::string> args = {WASP_PLAYER_BIN,
                                         "--headless",
                                         "--data-dir",
                                         (root_ / "data").string(),
                                         "--service-url",
                                         "http://127.0.0.1:" + std::to_string(port),
                                         "--client-id",
                                         "app-kill",
                                         "--client-secret-file",
                                         secretFile_,
                                         "--width",
                                         "96",
                                         "--height",
                                         "54",
                                         "--max-seconds",
                                         std::to_string(maxSeconds)};
        ChildProcess::Options o;
        o.stdoutPath = o.stderrPath = "/dev/null";
        return ChildProcess::Start(std::move(args), o);
    }
    // Events in every cache file; fails the test on a file that is not a whole JSON array.
    size_t EventsOnDisk() {
        size_t events = 0;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(root_ / "data" / "Cache", ec)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            const auto doc = nlohmann::json::parse(text, nullptr, false);
            EXPECT_TRUE(!doc.is_discarded() && doc.is_array())
                << e.path() << ": " << text.substr(0, 80);
            if (doc.is_array()) events += doc.size();
        }
        return events;
    }

    fs::path root_;
    std::string secretFile_;
    std::unique_ptr<devservice::ServiceServer> server_;
};

TEST_F(KillSafety, KilledRunsLeaveOnlyWholeBatchesAndTheyArriveOnce) {
    // A port nobody listens on while the runs are killed.
    int port = 0;
    {
        auto probe = MakeServer();
        auto bound = probe->Start(0);
        ASSERT_TRUE(bound);
        port = *bound;
        probe->Stop();
    }
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> killAfterMs(150, 2500);
    std::uniform_real_distribution<double> gameSeconds(3.0, 40.0);
    for (int i = 0; i < 24; ++i) {
        // Every fourth run is let finish (a short one) so batches are on disk whatever the
        // machine's speed; the others die at a random moment, perhaps mid-write.
        const bool finish = i % 4 == 0;
        const pid_t pid = Spawn(port, finish ? 4.0 : gameSeconds(rng));
        ASSERT_GT(pid, 0);
        if (!finish) {
            std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(rng)));
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    const size_t waiting = EventsOnDisk();
    ASSERT_GE(waiting, 6u) << "the finished runs wrote their batches";

    server_ = MakeServer();
    ASSERT_TRUE(server_->Start(port));
    const pid_t last = Spawn(port, 25.0);
    int status = 0;
    waitpid(last, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);  // its time limit
    auto db = devservice::ServiceDatabase::Open((root_ / "service.db").string());
    ASSERT_TRUE(db) << db.Error();
    std::vector<devservice::ServiceDatabase::StoredEvent> stored;
    (*db)->Events(stored);
    EXPECT_EQ(stored.size(), waiting) << "every event that reached disk arrives, once";
}

}  // namespace

/*
 * Runs the event uploader against a service that refuses, is stopped, hangs or answers with broken
 * bytes, and checks that a batch file stays on disk until an answer takes it and is then delivered
 * once. The fixture writes numbered batch files, brings the client online and tallies the bodies
 * answered with 200. Each test sets up its server before the client starts, steps frames until a
 * condition holds, then compares the cache folder, the tally and the log. The tally is locked and
 * the counters are atomic, so a server handler may run on another thread than the test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "events/ZelkorAPIEvents.h"
#include "tests/platform/RawReplyServer.h"
#include "tests/service/ServiceFixture.h"

namespace events {
namespace {

using platform::test::RawReplyServer;
using service::ZelkorAPI;
using service::test::Received;
using service::test::Reply;
using service::test::ScriptedServer;

constexpr const char* kBatch = "/v3/events/batch";
constexpr const char* kUploadError = "ZelkorAPI:Error processing /v3/events/batch:";

class UploadFault : public service::test::ServiceFixture {
  protected:
    ZelkorAPIEvents& Online(float sendRate = 0.25f) {
        StartClient(false);
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(StepUntil([this] { return NetworkChecked(); }));
        EXPECT_TRUE(ZelkorAPI::NetworkAvailable());
        auto& t = rt().CreateObject("Events").AddComponent<ZelkorAPIEvents>();
        t.MaxEventBatchSize = 100;
        t.EventBatchSendRate = sendRate;
        return t;
    }
    // Batch files with the bodies "[0]", "[1]", ...
    std::vector<std::filesystem::path> PutBatches(int n) {
        std::filesystem::create_directories(CacheDir());
        std::vector<std::filesystem::path> files;
        for (int i = 0; i < n; ++i) {
            files.push_back(CacheDir() / ("ebatch-" + std::to_string(i) + ".txt"));
            // The body names its file, so the tally can tell the uploads apart. The temporary
            // stream closes at the end of the statement, which leaves a complete file before the
            // next step.
            std::ofstream(files.back(), std::ios::binary) << "[" << i << "]";
        }
        return files;
    }
    static bool AllExist(const std::vector<std::filesystem::path>& files) {
        for (const auto& f : files)
            if (!std::filesystem::exists(f)) return false;
        return true;
    }
    // Uploads the service answered 200, by body.
    std::map<std::string, int> Delivered() {
        // Returns a copy, so the caller can walk through it without holding the lock.
        std::lock_guard lock(deliveredMutex_);
        return delivered_;
    }
    void CountDelivery(const Received& r) {
        std::lock_guard lock(deliveredMutex_);
        ++delivered_[r.body];
    }
    void ExpectEachDeliveredOnce(int n) {
        const auto delivered = Delivered();
        // The size finds a file that never arrived, the loop one that arrived twice: for n = 2, a
        // tally of "[0]" once fails only here, and "[0]" once with "[1]" twice fails only in the
        // loop.
        EXPECT_EQ(delivered.size(), static_cast<size_t>(n));
        for (const auto& [body, times] : delivered) EXPECT_EQ(times, 1) << body;
    }

    std::mutex deliveredMutex_;
    std::map<std::string, int> delivered_;
};

TEST_F(UploadFault, RefusedFilesStayUntilTheServiceTakesThemThenGoOnce) {
    for (int status : {500, 503, 429, 401}) {
        SCOPED_TRACE(status);
        constexpr int kRefusals = 3;
        std::atomic<int> refusals{0};
        {
            // The tally belongs to the fixture and outlives a pass; without the reset, "[0]" would
            // stand at 2 in the second status.
            std::lock_guard lock(deliveredMutex_);
            delivered_.clear();
        }
        server_.Script(kBatch, [&, status](const Received& r) {
            // The count is shared by both files: whichever is sent, the first three requests are
            // refused and the fourth is the first to be tallied.
            if (refusals < kRefusals) {
                ++refusals;
                return Reply{status, R"({"status":"error","message":"TryLater"})"};
            }
            CountDelivery(r);
            return Reply{200, R"({"status":"success"})"};
        });
        NewRun();
        const auto files = PutBatches(2);
        ZelkorAPIEvents& t = Online();
        bool keptWhileRefused = true;
        // Only stepping frames: the tracker comes back on its own send rate.
        ASSERT_TRUE(StepUntil([&] {
            // Latched over the stepped frames, so a file that went too early is still noticed
            // after the cache has emptied.
            if (refusals < kRefusals && !AllExist(files)) keptWhileRefused = false;
            return FilesIn(CacheDir()).empty() && !t.LockSendEvents;
        }));
        // Extra frames give a repeated upload the chance to show in the tally.
        rt().RunFrames(10);
        EXPECT_TRUE(keptWhileRefused);
        EXPECT_EQ(refusals, kRefusals);
        ExpectEachDeliveredOnce(2);
        EXPECT_TRUE(log_->Contains("ZelkorAPI:Event batch kept for a later upload (status " +
                                   std::to_string(status) + ")"));
    }
}

TEST_F(UploadFault, ADownServiceAtTheStartKeepsTheFilesForALaterRun) {
    server_.Script(kBatch, [this](const Received& r) {
        CountDelivery(r);
        return Reply{200, "{}"};
    });
    server_.Stop();
    NewRun();
    const auto files = PutBatches(2);
    // Online() can't be used here, since it expects the network to be available.
    StartClient(false);
    ASSERT_TRUE(StepUntil([this] { return NetworkChecked(); }));
    auto& t = rt().CreateObject("Events").AddComponent<ZelkorAPIEvents>();
    t.EventBatchSendRate = 0.1f;
    rt().RunFrames(40);
    EXPECT_FALSE(ZelkorAPI::NetworkAvailable());
    EXPECT_LT(LineOf("ZelkorAPI:Error processing /v3/_ping:"),
              LineOf("ZelkorAPI:Network available:False"));
    // Needed beside the order check: an index below zero for a missing error line would pass that
    // one too.
    EXPECT_GE(LineOf("ZelkorAPI:Error processing /v3/_ping:"), 0);
    EXPECT_TRUE(AllExist(files));
    EXPECT_FALSE(log_->Contains("Custom event cache found"));  // offline: no upload is tried

    ASSERT_TRUE(server_.Start());
    // No new batches are put down: this run has to find the two files the first one left in the
    // cache folder.
    NewRun();
    ZelkorAPIEvents& back = Online();
    ASSERT_TRUE(StepUntil([&] { return FilesIn(CacheDir()).empty() && !back.LockSendEvents; }));
    rt().RunFrames(10);
    ExpectEachDeliveredOnce(2);
}

TEST_F(UploadFault, AServiceDownMidRunAndBackOnItsPortGetsTheRestOnce) {
    server_.Script(kBatch, [this](const Received& r) {
        CountDelivery(r);
        return Reply{200, "{}"};
    });
    const auto files = PutBatches(3);
    ZelkorAPIEvents& t = Online();
    ASSERT_TRUE(StepUntil([&] { return FilesIn(CacheDir()).size() == 2; }));
    server_.Stop();
    // Two errors show that the tracker tried again while the service was down, and the free lock
    // that the last try has ended.
    ASSERT_TRUE(StepUntil([&] { return log_->Count(kUploadError) >= 2 && !t.LockSendEvents; }));
    EXPECT_EQ(FilesIn(CacheDir()).size(), 2u);
    EXPECT_EQ(Delivered().size(), 1u);

    // Without a NewRun the client keeps the address it started with, so the server has to return
    // on the same port.
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(StepUntil([&] { return FilesIn(CacheDir()).empty() && !t.LockSendEvents; }));
    rt().RunFrames(10);
    ExpectEachDeliveredOnce(3);
}

TEST_F(UploadFault, ASilentServerTimesOutFreesTheLockAndTheFileGoesLater) {
    std::atomic<int> uploads{0};
    RawReplyServer raw([&uploads](const std::string& path) -> std::optional<std::string> {
        if (path == "/v3/_ping") return RawReplyServer::Response(200, ScriptedServer::PingReply());
        // Other paths don't advance the count, because && stops before the increment; the first
        // batch request sees 0 and hangs, the second sees 1 and gets the 200 below.
        if (path == kBatch && uploads++ == 0) return std::nullopt;  // accepts, never answers
        return RawReplyServer::Response(200, "{}");
    });
    ASSERT_TRUE(raw.Ok());
    serviceUrl_ = raw.Url();
    NewRun();
    // Set on the new run's state and before Online() starts the client.
    rt().ClassState<service::ServiceSettings>().http.totalTimeoutSeconds = 0.4;
    const auto files = PutBatches(1);
    // The interval is an eighth of the timeout, so cache checks can fall due while the first
    // request hangs; the lock has to hold them back.
    ZelkorAPIEvents& t = Online(0.05f);
    bool locked = false;
    ASSERT_TRUE(StepUntil([&] {
        locked = locked || t.LockSendEvents;
        return log_->Contains(kUploadError);
    }));
    EXPECT_TRUE(locked);
    EXPECT_EQ(raw.Count(kBatch), 1u);  // nothing else went out while it hung
    EXPECT_NE(log_->Lines()[LineOf(kUploadError)].text.find("Timeout"), std::string::npos);
    EXPECT_TRUE(AllExist(files));
    ASSERT_TRUE(StepUntil([&] { return FilesIn(CacheDir()).empty(); }));
    EXPECT_EQ(raw.Count(kBatch), 2u);
}

TEST_F(UploadFault, ABrokenAnswerCountsAsNoAnswerAndTheFileStays) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;  // in the error line
    };
    // The first reply promises 1000 bytes and sends 10; the chunk announces hexadecimal 10, so 16
    // bytes, and sends 4; the last body has 20971520 bytes against a limit of 8388608.
    const Case cases[] = {
        {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789", ""},
        {"chunks cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n0123", ""},
        {"headers cut short", "HTTP/1.1 200 OK\r\nContent-Le",
         "the connection closed inside the response headers"},
        {"closed without a word", "", ""},
        {"not HTTP", "hello there\r\n\r\n", ""},
        {"20 MiB body", RawReplyServer::Response(200, std::string(20u << 20, ' ')),
         "response body exceeds the limit of 8388608 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawReplyServer raw([&c](const std::string& path) -> std::optional<std::string> {
            // The ping is answered properly in each case, or the client would count as offline and
            // try no upload.
            if (path == "/v3/_ping")
                return RawReplyServer::Response(200, ScriptedServer::PingReply());
            return c.bytes;
        });
        ASSERT_TRUE(raw.Ok());
        serviceUrl_ = raw.Url();
        NewRun();
        const auto files = PutBatches(1);
        ZelkorAPIEvents& t = Online(30.0f);  // one try in this run
        ASSERT_TRUE(StepUntil([&] { return log_->Contains(kUploadError) && !t.LockSendEvents; }));
        rt().RunFrames(3);
        EXPECT_TRUE(AllExist(files));
        EXPECT_EQ(raw.Count(kBatch), 1u);
        // An empty error text leaves just the prefix to be found.
        EXPECT_TRUE(log_->Contains(std::string(kUploadError) + c.error));
        // Even a reply that began with "200 OK" must not be logged as a status once its body is
        // broken.
        EXPECT_FALSE(log_->Contains("ZelkorAPI:/v3/events/batch:Status Code:"));
    }
}

}  // namespace
}  // namespace events

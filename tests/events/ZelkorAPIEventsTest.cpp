/*
 * Follows events from the call that records them, through batch files in the cache folder, to the
 * upload and the keeping or deleting of each file. Events gather in EventBatchList; a full list or
 * a quit turns them into files, and while the service is reachable the cache checks post the files
 * one at a time under LockSendEvents. Tests that only write use AddTracker(), while upload tests
 * put files in the cache first, script the server where the answer matters, and then call
 * Online(). The server's request count and the session marker last across NewRun(), so tests with
 * several runs have to allow for them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/core/Application.h"
#include "events/RegisterTypes.h"
#include "events/UploadTally.h"
#include "events/ZelkorAPIEvents.h"
#include "service/RegisterTypes.h"
#include "tests/service/ServiceFixture.h"

namespace events {
namespace {

using service::ZelkorAPI;
using service::test::Reply;

class Tracker : public service::test::ServiceFixture {
  protected:
    // Starts no service client. The default limit of 100 keeps the few events of a typical test in
    // the list, where it can be inspected.
    ZelkorAPIEvents& AddTracker(int maxBatch = 100, float sendRate = 1.0f) {
        auto& t = rt().CreateObject("Events").AddComponent<ZelkorAPIEvents>();
        t.MaxEventBatchSize = maxBatch;
        t.EventBatchSendRate = sendRate;
        return t;
    }
    // Service client with the service reachable, and a tracker.
    ZelkorAPIEvents& Online(int maxBatch = 100, float sendRate = 0.5f) {
        StartClient(false);
        EXPECT_TRUE(StepUntil([this] { return NetworkChecked(); }));
        EXPECT_TRUE(ZelkorAPI::NetworkAvailable());
        return AddTracker(maxBatch, sendRate);
    }
    std::filesystem::path PutInCache(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(CacheDir());
        // Binary mode keeps the bytes exactly as given, and the temporary stream is closed before
        // the path is returned.
        std::ofstream(CacheDir() / name, std::ios::binary) << text;
        return CacheDir() / name;
    }
    static nlohmann::json Parse(const std::filesystem::path& p) {
        // With exceptions turned off, malformed text gives a discarded value, for which is_array()
        // is false, so a bad file fails an expectation instead of throwing.
        return nlohmann::json::parse(ReadFile(p), nullptr, false);
    }
};

TEST_F(Tracker, RecordsTheCallersEventWithTheIdentityValuesAndTime) {
    ZelkorAPIEvents& t = AddTracker();
    EXPECT_EQ(ZelkorAPIEvents::Instance(), &t);
    t.SendCustomEvent(wire::EventType::AttractionEnd, {"Complete"});
    std::vector<std::string> twelve;
    // Two more values than there are parameter slots: "p10" lands in the last one, index 9, and
    // "p11" and "p12" are dropped.
    for (int i = 1; i <= 12; ++i) twelve.push_back("p" + std::to_string(i));
    t.SendCustomEvent(wire::EventType::Registration, twelve, "");
    // The missing middle value keeps its slot, so "c" stays at index 2 and isn't moved up to 1.
    t.SendCustomEvent(99, {"a", std::nullopt, "c"}, "adv");  // fewer than ten: no overrun
    ASSERT_EQ(t.EventBatchList.size(), 3u);
    // Compared as text, which also pins the order of the keys and the difference between null and
    // an empty string. The time is second 1700000000 of the Unix epoch plus 42 ms, the same second
    // the signature test expects.
    EXPECT_EQ(t.EventBatchList[0].ToJson(),
              R"({"deviceToken":null,"eventType":40,"sessionGuid":"","appId":null,)"
              R"("installationGuid":null,"userGuid":null,"advGuid":"","googleCID":null,)"
              R"("param1":"Complete","param2":null,"param3":null,"param4":null,"param5":null,)"
              R"("param6":null,"param7":null,"param8":null,"param9":null,"param10":null,)"
              R"("createdAt":"2023-11-14T22:13:20.042Z"})");
    EXPECT_EQ(t.EventBatchList[1].params[9], "p10");
    EXPECT_EQ(t.EventBatchList[2].params[2], "c");
    EXPECT_FALSE(t.EventBatchList[2].params[3].has_value());
    EXPECT_EQ(t.EventBatchList[2].advGuid, "adv");
    // A known type is logged by its name, an unknown one by its number.
    EXPECT_TRUE(log_->Contains("ZelkorAPIEvents:Event type: AttractionEnd"));
    EXPECT_TRUE(log_->Contains("ZelkorAPIEvents:Event type: 99"));
}

TEST_F(Tracker, TheStartUpRecordsSessionStartAndGamepadWithTheSessionId) {
    // The tracker has to exist before the client starts, so that the events of the start-up find
    // it.
    ZelkorAPIEvents& t = AddTracker();
    StartClient();
    advert_->onStart = [] { ZelkorAPI::Instance()->OnInitializationProgressEvent(1.0f); };
    ZelkorAPI::InitializationProgressEvent().Subscribe([](ZelkorAPI&, const auto&) {});
    ASSERT_TRUE(StepUntil([this] { return rt().Scenes().ActiveSceneName() == "Next"; }));
    ASSERT_EQ(t.EventBatchList.size(), 2u);
    EXPECT_EQ(t.EventBatchList[0].eventType, 5);
    EXPECT_EQ(t.EventBatchList[0].params[0], "FirstSession");
    EXPECT_EQ(t.EventBatchList[1].eventType, 26);
    EXPECT_EQ(t.EventBatchList[1].params[0], "No");
    for (const auto& e : t.EventBatchList) EXPECT_EQ(e.sessionGuid, ZelkorAPI::SessionGuid());
    // The text form of a GUID: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(ZelkorAPI::SessionGuid().size(), 36u);
    EXPECT_EQ(ZelkorAPIEvents::Instance(), &t);  // survived the load
}

TEST_F(Tracker, WritesOneBatchFilePerFullListEvenOffline) {
    ZelkorAPIEvents& t = AddTracker(3);
    ASSERT_FALSE(ZelkorAPI::NetworkAvailable());
    for (const char* p : {"a", "b", "c"}) t.SendCustomEvent(wire::EventType::Info, {p});
    // Taken before the step, because writing the file empties the list.
    const std::string expected = AppCustomEvent::BatchJson(t.EventBatchList);
    rt().Step();
    const auto files = FilesIn(CacheDir());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(t.EventBatchList.empty());
    EXPECT_EQ(ReadFile(files[0]), expected);
    // The name is "ebatch" and a random (version 4) UUID: the third group starts with 4, the
    // fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(
        files[0].filename().string(),
        std::regex(
            "ebatch[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.txt")));
    EXPECT_TRUE(log_->Contains("ZelkorAPIEvents:EventBatchList Count: 3"));
    EXPECT_TRUE(log_->Contains("ZelkorAPIEvents:Writing custom event batch"));
    // One event is below the limit of 3, so it waits in memory and no second file appears.
    t.SendCustomEvent(wire::EventType::Info, {"d"});
    rt().RunFrames(3);
    EXPECT_EQ(FilesIn(CacheDir()).size(), 1u);
}

TEST_F(Tracker, KeepsOrDeletesAnUploadedFileByTheAnswer) {
    struct Case {
        int status;
        bool deleted;
    };
    // Success deletes the file, and so does 400; the other refusals listed keep it for a later
    // upload.
    const Case cases[] = {{200, true},  {204, true},  {400, true},  {500, false}, {401, false},
                          {403, false}, {408, false}, {413, false}, {429, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server_.Script("/v3/events/batch", Reply{c.status, "{}"});
        NewRun();
        // A file kept by the case before has the same name and is overwritten, so each run starts
        // with exactly one file to send.
        const auto file = PutInCache("ebatch-old.txt", "[]");
        // The server goes on counting across the runs, so the wait looks for one request more than
        // before.
        const size_t before = server_.Count("/v3/events/batch");
        ZelkorAPIEvents& t = Online();
        ASSERT_TRUE(StepUntil(
            [&] { return server_.Count("/v3/events/batch") == before + 1 && !t.LockSendEvents; }));
        rt().Step();
        EXPECT_EQ(!std::filesystem::exists(file), c.deleted);
        EXPECT_TRUE(
            log_->Contains("ZelkorAPI:/v3/events/batch:Status Code:" + std::to_string(c.status)));
        // What the run's summary will say of it.
        const UploadTally& tally = rt().ClassState<UploadTally>();
        // Exactly one of the three counts is 1 in each case: 204 is delivered, 400 is refused and
        // deleted, 500 is refused and kept. The tally starts from zero in each run.
        const bool ok = c.status < 300;
        EXPECT_EQ(tally.delivered, ok ? 1 : 0);
        EXPECT_EQ(tally.refused, !ok && c.deleted ? 1 : 0);
        EXPECT_EQ(tally.keptRefused, c.deleted ? 0 : 1);
        EXPECT_EQ(tally.KeptFiles(), c.deleted ? 0 : 1);
        EXPECT_EQ(log_->Contains("event batch too large for the service (413): kept"),
                  c.status == 413);
    }
}

TEST_F(Tracker, UploadsAForeignFileAsItIsWithASignedPost) {
    // The byte 0xff never occurs in valid UTF-8, so a body that had been parsed or re-encoded on
    // the way would no longer match.
    const std::string foreign = "not a batch \xff at all";
    const auto file = PutInCache("notes.bin", foreign);
    ZelkorAPIEvents& t = Online();
    ASSERT_TRUE(StepUntil([&] { return !std::filesystem::exists(file); }));
    (void)t;
    // Held in a variable because the reference below points into it.
    const auto requests = server_.Requests();
    const auto& upload = requests.back();
    EXPECT_EQ(upload.method, "POST");
    EXPECT_EQ(upload.path, "/v3/events/batch");
    EXPECT_EQ(upload.body, foreign);
    EXPECT_EQ(upload.contentType, "application/json; charset=UTF-8");
    EXPECT_TRUE(log_->Contains("ZelkorAPIEvents:Custom event cache found"));
}

TEST_F(Tracker, SignsTheUploadAsThePythonReference) {
    // The signature depends on the body and the clock; a change to either, even a space in the
    // JSON, gives another value than the one below.
    PutInCache("ebatch-a.txt", R"([{"a":1}])");
    Online();
    ASSERT_TRUE(StepUntil([&] { return server_.Count("/v3/events/batch") == 1; }));
    // Python: hmac/hashlib/base64 over POST /v3/events/batch, body [{"a":1}], ts 1700000000.
    EXPECT_EQ(server_.Requests().back().authorization,
              "Signature clientId=\"app-7\",algorithm=\"hmac-sha256\",timestamp=\"1700000000\","
              "signature=\"++DWu+FMrSqkshmcxUV4Gma0Nm1leTfSa/kdDiSVu+o=\"");
}

TEST_F(Tracker, WithoutAResponseTheFileStays) {
    rt().ClassState<service::ServiceSettings>().http.totalTimeoutSeconds = 0.3;
    // The reply is held back far longer than the 0.3 s the client waits, so the request ends
    // without an answer.
    server_.Script("/v3/events/batch", Reply{200, "{}", 1500});
    const auto file = PutInCache("ebatch-slow.txt", "[]");
    ZelkorAPIEvents& t = Online();
    ASSERT_TRUE(
        StepUntil([&] { return log_->Contains("ZelkorAPI:Error processing /v3/events/batch:"); }));
    // The lock must already be free in the frame that logs the error, or later uploads would be
    // held up.
    EXPECT_FALSE(t.LockSendEvents);
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(Tracker, UploadsOneFileAtATimeUnderTheLock) {
    // The delay keeps each request open for a while, so that uploads running side by side would
    // overlap at the server.
    server_.Script("/v3/events/batch", Reply{200, "{}", 60});
    for (int i = 0; i < 3; ++i) PutInCache("ebatch-" + std::to_string(i) + ".txt", "[]");
    ZelkorAPIEvents& t = Online(100, 0.01f);  // a cache check every frame
    int lockedFrames = 0;
    ASSERT_TRUE(StepUntil([&] {
        // Proves that the lock was really seen held; a single request in flight could otherwise
        // come from quick replies alone.
        if (t.LockSendEvents) ++lockedFrames;
        return FilesIn(CacheDir()).empty();
    }));
    rt().RunFrames(5);
    EXPECT_EQ(server_.Count("/v3/events/batch"), 3u);  // each exactly once
    // Only uploads count: the start-up's translation download may overlap the first one.
    EXPECT_EQ(server_.MaxInFlight("/v3/events/batch"), 1);
    EXPECT_GT(lockedFrames, 0);
}

TEST_F(Tracker, AFileGoneBeforeItsTurnIsSkippedWithALine) {
    const auto a = PutInCache("ebatch-a.txt", "[1]");
    const auto b = PutInCache("ebatch-b.txt", "[2]");
    // Runs while the first upload is still waiting for its answer. It removes whichever file was
    // not sent, so the test doesn't depend on the order in which the folder lists its entries.
    server_.Script("/v3/events/batch", [a, b](const service::test::Received& r) {
        std::filesystem::remove(r.body == "[1]" ? b : a);  // the other one vanishes
        return Reply{200, "{}"};
    });
    Online();
    ASSERT_TRUE(StepUntil([&] { return FilesIn(CacheDir()).empty(); }));
    rt().RunFrames(3);
    // Two files but one request: the vanished file must not go out as an empty body.
    EXPECT_EQ(server_.Count("/v3/events/batch"), 1u);
    EXPECT_TRUE(log_->Contains("event cache file skipped"));
}

TEST_F(Tracker, AnEmptyCacheMakesNoRequest) {
    Online(100, 0.2f);
    // Long enough for cache checks to fall due, which must pass without a request.
    rt().RunFrames(20);
    EXPECT_EQ(server_.Count("/v3/events/batch"), 0u);
    EXPECT_FALSE(log_->Contains("Custom event cache found"));
}

TEST_F(Tracker, SessionMarkerAndQuitAcrossTwoRuns) {
    {
        ZelkorAPIEvents& t = AddTracker();
        t.StartSessionEvent();
        t.SendCustomEvent(wire::EventType::AttractionStart, {"Manual"});
        // The session length is cut to whole seconds, not rounded: 59.9 s is expected as "59"
        // below.
        rt().Step(59.9);
        // Quitting writes the list although it holds far fewer than 100 events, and adds the
        // session end as the third.
        rt().App().Quit();
        const auto files = FilesIn(CacheDir());
        ASSERT_EQ(files.size(), 1u);
        const auto batch = Parse(files[0]);
        ASSERT_TRUE(batch.is_array());
        ASSERT_EQ(batch.size(), 3u);
        EXPECT_EQ(batch[0]["param1"], "FirstSession");
        EXPECT_EQ(batch[2]["eventType"], 6);
        EXPECT_EQ(batch[2]["param1"], "FirstSession");
        EXPECT_TRUE(batch[2]["param2"].is_null());
        EXPECT_EQ(batch[2]["param3"], "59");
        EXPECT_TRUE(t.EventBatchList.empty());
    }
    NewRun();
    ZelkorAPIEvents& t = AddTracker();
    t.StartSessionEvent();
    // The new run has a fresh tracker, so "NextSession" can come only from a marker that the first
    // run left behind.
    EXPECT_EQ(t.EventBatchList[0].params[0], "NextSession");
}

TEST_F(Tracker, WhatStandsInPlaceOfTheCacheFoldersIsMovedAsideAndTheEventsWritten) {
    const std::filesystem::path partial = root_ / "data" / ".partial";
    struct Case {
        const char* what;
        std::filesystem::path where;
        bool link;  // a link to a real folder elsewhere counts as in the way too
    };
    const Case cases[] = {{"a file as Cache", CacheDir(), false},
                          {"a file as .partial", partial, false},
                          {"a link as Cache", CacheDir(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewRun();
        // A limit of 2 makes the two events below a full list, so a single step has to write the
        // file.
        ZelkorAPIEvents& t = AddTracker(2, 1.0f);
        std::filesystem::remove_all(c.where);  // gone mid-run, something else put there
        const auto elsewhere = root_ / "elsewhere";
        std::filesystem::create_directories(elsewhere);
        if (c.link)
            std::filesystem::create_directory_symlink(elsewhere, c.where);
        else
            std::ofstream(c.where) << "in the way";
        t.SendCustomEvent(wire::EventType::Info, {"a"});
        t.SendCustomEvent(wire::EventType::Info, {"b"});
        rt().Step();
        EXPECT_TRUE(t.EventBatchList.empty());
        // symlink_status doesn't follow links: a link still in place would be seen as a link and
        // fail, where a plain is_directory on the path would accept its target.
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(c.where)));
        ASSERT_EQ(FilesIn(CacheDir()).size(), 1u);
        EXPECT_EQ(Parse(FilesIn(CacheDir())[0]).size(), 2u);
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "nothing written through the link";
        // Kept under a name with the time, for a look.
        std::vector<std::filesystem::path> aside;
        // Looks beside the replaced entry for names that begin with its own name and ".aside-";
        // rfind from position 0 is a test for a prefix.
        for (const auto& e : std::filesystem::directory_iterator(c.where.parent_path()))
            if (e.path().filename().string().rfind(c.where.filename().string() + ".aside-", 0) == 0)
                aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        // An ending such as ".aside-20231114T221320Z" fits: eight digits for the date and six for
        // the time.
        EXPECT_TRUE(std::regex_search(aside[0].filename().string(),
                                      std::regex("\\.aside-20[0-9]{6}T[0-9]{6}Z$")));
        // The link is left out because it leads to a folder, which has no text to read.
        if (!c.link) {
            EXPECT_EQ(ReadFile(aside[0]), "in the way");
        }
        EXPECT_TRUE(log_->Contains("moved aside to " + aside[0].string()));
        // For a link this removes the link and not its target. Without the clean-up the next case
        // would find two entries set aside, or a batch file too many.
        std::filesystem::remove_all(aside[0]);
        std::filesystem::remove_all(CacheDir());
    }
}

TEST_F(Tracker, OnlyRegularFilesInTheCacheAreUploadedTheRestSkippedWithALineEach) {
    const auto secret = root_ / "private.txt";
    std::ofstream(secret) << "not for the service";
    PutInCache("ebatch-real.txt", "[]");
    // The link, folder and fifo have names like a real batch file, so they can be told apart only
    // by their type.
    std::filesystem::create_symlink(secret, CacheDir() / "ebatch-link.txt");
    std::filesystem::create_directory(CacheDir() / "ebatch-folder.txt");
    // Opening a fifo for reading blocks until someone writes to it, so the type has to be checked
    // before the entry is opened.
    ASSERT_EQ(::mkfifo((CacheDir() / "ebatch-fifo.txt").c_str(), 0600), 0);
    ZelkorAPIEvents& t = Online(100, 0.25f);
    ASSERT_TRUE(
        StepUntil([&] { return !std::filesystem::exists(CacheDir() / "ebatch-real.txt"); }));
    rt().RunFrames(12);  // more cache checks: each skip is reported once
    (void)t;
    EXPECT_EQ(server_.Count("/v3/events/batch"), 1u);
    for (const auto& r : server_.Requests()) EXPECT_EQ(r.body.find("not for"), std::string::npos);
    // A link gets its own wording, so it must be recognised before its target's type is looked at;
    // the target here is a regular file.
    EXPECT_EQ(log_->Count("event cache entry skipped (a link): " +
                          (CacheDir() / "ebatch-link.txt").string()),
              1u);
    for (const char* name : {"ebatch-folder.txt", "ebatch-fifo.txt"})
        EXPECT_EQ(log_->Count("event cache entry skipped (not a regular file): " +
                              (CacheDir() / name).string()),
                  1u);
    // Nor may an upload's deletion reach through the link.
    EXPECT_TRUE(std::filesystem::exists(secret));
}

TEST_F(Tracker, BatchFilesAreCutUnderTheServicesCapAndReadableByTheOwnerOnly) {
    // The count limit is far above the 25 events, so only the size cap can split them.
    ZelkorAPIEvents& t = AddTracker(1000);
    t.MaxBatchFileBytes = 2000;
    for (int i = 0; i < 25; ++i)
        t.SendCustomEvent(wire::EventType::Info, {"event-" + std::to_string(i)});
    rt().App().Quit();  // every event in memory goes out at quit, however many
    const auto files = FilesIn(CacheDir());
    // An event takes about 320 bytes of JSON, so at most six fit into 2000 bytes and the 26 events
    // need at least five files.
    ASSERT_GT(files.size(), 1u);
    std::vector<std::string> seen;
    for (const auto& f : files) {
        EXPECT_LE(std::filesystem::file_size(f), 2000u) << f;
        // The mask leaves the nine read, write and execute bits, which must be 0600.
        EXPECT_EQ(std::filesystem::status(f).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        for (const auto& e : Parse(f)) seen.push_back(e.value("param1", std::string()));
    }
    EXPECT_EQ(seen.size(), 26u);  // and the session end
    std::sort(seen.begin(), seen.end());
    // After the sort equal names are neighbours, and unique returns the end only if it found no
    // pair to drop.
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "each event once";
}

TEST_F(Tracker, ASecondTrackerRemovesItself) {
    ZelkorAPIEvents& first = AddTracker();
    // The Ref turns false once its component is destroyed, where a plain reference would dangle
    // after the step.
    engine::Ref<ZelkorAPIEvents> second(&AddTracker());
    rt().Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(ZelkorAPIEvents::Instance(), &first);
    rt().App().Quit();
    EXPECT_EQ(FilesIn(CacheDir()).size(), 1u);  // one session end, from the one in charge
}

}  // namespace
}  // namespace events

namespace events {
namespace {

TEST_F(Tracker, LoadsFromSceneDataAndClearsLeftoverTemporaries) {
    // A write that broke off halfway leaves its temporary in .partial, outside the cache folder,
    // so it can't be taken for a batch.
    const auto leftover = root_ / "data" / ".partial" / "ebatch-crashed.txt.1.0.tmp";
    std::filesystem::create_directories(leftover.parent_path());
    std::ofstream(leftover) << "[{\"half";
    // The types have to be registered before the load, which finds components by the type names in
    // the scene file.
    events::RegisterTypes(rt().Types());
    service::RegisterTypes(rt().Types());
    WriteAsset("scenes/start.json", R"({"objects": [
        {"id": 1, "name": "ZelkorAPI", "components": [
            {"type": "ZelkorAPIEvents",
             "fields": {"MaxEventBatchSize": 3, "EventBatchSendRate": 2.5}},
            {"type": "Analitycs"}]}]})");
    ASSERT_TRUE(rt().Scenes().LoadSceneNow(0));
    ZelkorAPIEvents* t = ZelkorAPIEvents::Instance();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->MaxEventBatchSize, 3);
    // 2.5 has an exact float value, so comparing for equality holds.
    EXPECT_EQ(t->EventBatchSendRate, 2.5f);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    // The half-written leftover must be deleted, not moved into the cache for upload.
    EXPECT_TRUE(FilesIn(CacheDir()).empty());
}

}  // namespace
}  // namespace events

/*
 * Starts a client against a scripted translation server and checks which tables it downloads,
 * writes to the cache and finally serves through ZelkorLocalization. The fixture scripts English
 * and Russian replies and writes a built-in English asset with a different greeting, so the
 * greeting tells where the loaded table came from. Run begins a new run over the same data folder,
 * so a second Run in one test sees what the first one cached. The last test starts no client and
 * calls the cache file functions directly.
 */
#include <gtest/gtest.h>

#include "localization/LocalizationController.h"
#include "localization/ZelkorLocalization.h"
#include "service/ZelkorAPI.h"
#include "tests/platform/SilentListener.h"
#include "tests/service/ServiceFixture.h"

namespace localization {
namespace {

using service::test::Reply;

// The UTF-8 byte order mark. Replies come without it and cache files start with it, so a cached
// file must equal kBom plus the reply.
const std::string kBom = "\xEF\xBB\xBF";
const std::string kEnglish = R"({"status":"success","data":{"greeting":"Hello","menu":"Menu"}})";
// After JSON decoding, "lines" still holds a backslash and an n between the words; only the loader
// turns that pair into a line break.
const std::string kRussian =
    R"({"status":"success","data":{"greeting":"Привет","lines":"один\\nдва"}})";
// The x delimiter is needed because the text contains )" after "built in", which would end a plain
// raw string there.
const std::string kBuiltIn = R"x({"status":"success","data":{"greeting":"Hello (built in)"}})x";

class Translations : public service::test::ServiceFixture {
  protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        WriteAsset("resources/Localization/English.txt", kBuiltIn);
        // The reply depends on the exact query, and any language other than these two gets the
        // 404. That is how "Klingon" becomes a failed language.
        server_.Script("/v3/translations/menu", [](const service::test::Received& r) {
            if (r.query == "language=English") return Reply{200, kEnglish};
            if (r.query == "language=Russian") return Reply{200, kRussian};
            return Reply{404, R"({"status":"error","message":"LanguageNotFound"})"};
        });
    }
    std::filesystem::path CacheFile(const std::string& language) const {
        return root_ / "data" / "Localization" / (language + ".txt");
    }
    // Starts the client in a new run and steps until its translation work has settled.
    void Run(const std::string& language) {
        NewRun(language);
        StartClient(false);
        // A failed ASSERT leaves only Run, and the calling test goes on with its next line.
        ASSERT_TRUE(StepUntil([this] { return NetworkChecked(); }));
        rt().RunFrames(4);
        // The predicate never holds, so each round just steps for its limit. The cap of 50 rounds
        // ends the wait even if a request stays pending.
        for (int i = 0; i < 50 && rt().FindClassState<service::ServiceHost>()->Http().Pending();
             ++i)
            StepUntil([] { return false; }, 1);
    }
    size_t MenuRequests() const { return server_.Count("/v3/translations/menu"); }
};

TEST_F(Translations, FirstRunDownloadsEnglishThenTheDeviceLanguageAndCachesBoth) {
    Run("Russian");
    // Other requests (the network check) may arrive in any order around these two.
    std::vector<std::string> menu;
    for (const auto& r : server_.Requests())
        if (r.path == "/v3/translations/menu") menu.push_back(r.query);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0], "language=English");
    EXPECT_EQ(menu[1], "language=Russian");
    EXPECT_EQ(ReadFile(CacheFile("English")), kBom + kEnglish);
    EXPECT_EQ(ReadFile(CacheFile("Russian")), kBom + kRussian);
    EXPECT_EQ(ZelkorLocalization::Get("greeting"), "Привет");
    EXPECT_EQ(ZelkorLocalization::Get("lines"), "один\nдва");
    EXPECT_FALSE(ZelkorLocalization::Exists("menu"));  // languages are never merged

    Run("Russian");
    EXPECT_EQ(MenuRequests(), 2u);  // the second run asks for nothing
    EXPECT_EQ(ZelkorLocalization::Get("greeting"), "Привет");
}

TEST_F(Translations, EnglishDeviceNeedsOneDownload) {
    Run("English");
    // The device language is English itself, so the first download already serves it and no second
    // one follows.
    EXPECT_EQ(MenuRequests(), 1u);
    EXPECT_EQ(ReadFile(CacheFile("English")), kBom + kEnglish);
    EXPECT_EQ(ZelkorLocalization::Get("greeting"), "Hello");
}

TEST_F(Translations, WithoutNetworkTheBuiltInEnglishIsLoadedAndNothingCached) {
    const std::string reachable = serviceUrl_;
    // Nothing listens on this port, so the request fails without reaching server_.
    serviceUrl_ =
        "http://127.0.0.1:" + std::to_string(platform::test::SilentListener::ClosedPort());
    Run("Russian");
    EXPECT_EQ(ZelkorLocalization::Get("greeting"), "Hello (built in)");
    EXPECT_TRUE(FilesIn(root_ / "data" / "Localization").empty());
    EXPECT_TRUE(log_->Contains("ZelkorAPI:Error processing /v3/translations/menu:"));

    serviceUrl_ = reachable;
    Run("Russian");  // tried again at the next start
    // Both requests belong to the second run, since the first one could not reach this server.
    EXPECT_EQ(MenuRequests(), 2u);
    EXPECT_EQ(ZelkorLocalization::Get("greeting"), "Привет");
}

TEST_F(Translations, AFailedDeviceLanguageFallsBackToTheCachedEnglish) {
    Run("Klingon");
    EXPECT_EQ(MenuRequests(), 2u);
    // "Hello" and not "Hello (built in)": the English download succeeded before the Klingon one
    // failed.
    EXPECT_EQ(ZelkorLocalization::Get("greeting"), "Hello");
    EXPECT_FALSE(std::filesystem::exists(CacheFile("Klingon")));
}

TEST_F(Translations, AFailureWithoutMessageLoadsNoTable) {
    // Replaces the fixture's script. With a null message not even the built-in table is loaded,
    // unlike the failures that carry one.
    server_.Script("/v3/translations/menu", Reply{200, R"({"status":"error","message":null})"});
    Run("English");
    EXPECT_TRUE(ZelkorLocalization::Keys().empty());
    EXPECT_TRUE(log_->Contains("no table is loaded in this run"));
}

TEST_F(Translations, AMissingBuiltInTableIsAnError) {
    // SetUp has already written this asset, so it is removed before the client starts. The failed
    // download then makes the client look for it.
    std::filesystem::remove(root_ / "assets" / "resources" / "Localization" / "English.txt");
    server_.Script("/v3/translations/menu", Reply{500, R"({"status":"error","message":"Down"})"});
    Run("English");
    EXPECT_TRUE(log_->Contains("Can't find default localization"));
    EXPECT_TRUE(ZelkorLocalization::Keys().empty());
}

TEST(LocalizationCacheFile, WritesWithOneByteOrderMarkAndReadsWithout) {
    // The process id in the folder name keeps test processes that run at the same time apart.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("wasp-l10n-file-" + std::to_string(::getpid())) / "Localization";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "German.txt").string();
    const engine::Status plain = LocalizationController::WriteCacheFile(path, "{}");
    ASSERT_TRUE(plain) << plain.Error();
    // The same path is written again, this time with text that already has the mark. The file must
    // hold one mark, not two.
    const engine::Status marked = LocalizationController::WriteCacheFile(path, kBom + "{\"x\":1}");
    ASSERT_TRUE(marked) << marked.Error();
    EXPECT_EQ(service::test::ServiceFixture::ReadFile(path), kBom + "{\"x\":1}");
    EXPECT_EQ(LocalizationController::ReadCacheFile(path), "{\"x\":1}");
    EXPECT_EQ(service::test::ServiceFixture::FilesIn(dir).size(), 1u);  // no leftovers inside
    std::filesystem::remove_all(dir.parent_path());
}

}  // namespace
}  // namespace localization

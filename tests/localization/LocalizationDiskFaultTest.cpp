// The translation cache when the disk lets it down: no room, no folder, a damaged table file.
#include <gtest/gtest.h>

#include <memory>

#include "localization/LocalizationController.h"
#include "localization/ZelkorLocalization.h"
#include "service/ZelkorAPI.h"
#include "tests/platform/SmallDisk.h"
#include "tests/service/ServiceFixture.h"

namespace localization {
namespace {

namespace fs = std::filesystem;
using service::test::Reply;

const std::string kBom = "\xEF\xBB\xBF";
const std::string kEnglish = R"({"status":"success","data":{"greeting":"Hello","menu":"Menu"}})";
const std::string kRussian = R"({"status":"success","data":{"greeting":"Привет"}})";
// A greeting of its own tells the built-in table from the downloaded or cached English one.
const std::string kBuiltIn = R"x({"status":"success","data":{"greeting":"Hello (built in)"}})x";

// A Russian table of about 20 KB: larger than the room a nearly full disk leaves.
std::string BigRussian() {
    // The greeting comes first without a comma, so each entry added below can begin with one.
    std::string data = R"("greeting":"Привет")";
    // An entry with a three-digit number takes 52 bytes, and all 400 together take 20,690. That is
    // about five times the 4096 bytes the second full-disk case leaves free.
    for (int i = 0; i < 400; ++i)
        data += ",\"key" + std::to_string(i) + "\":\"" + std::string(40, 'z') + "\"";
    return R"({"status":"success","data":{)" + data + "}}";
}

// Adds a disk of limited size to the service fixture. disk_ stays null except in the full-disk
// test, where the data folder lies on it.
class TranslationCacheDisk : public service::test::ServiceFixture {
  protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        WriteAsset("resources/Localization/English.txt", kBuiltIn);
        ScriptTables(kRussian);
    }
    void TearDown() override {
        // The runtime goes first, so that it no longer uses the data folder when the disk is
        // unmounted.
        runtime_.reset();
        disk_.reset();  // unmounted before the fixture removes its folders
        ServiceFixture::TearDown();
    }
    void ScriptTables(const std::string& russian) {
        // The table text is captured by value because the handler is called long after this
        // function has returned. The full-disk test calls ScriptTables again to swap in the big
        // table.
        server_.Script("/v3/translations/menu", [russian](const service::test::Received& r) {
            if (r.query == "language=English") return Reply{200, kEnglish};
            if (r.query == "language=Russian") return Reply{200, russian};
            return Reply{404, R"({"status":"error","message":"LanguageNotFound"})"};
        });
    }
    fs::path LocalizationDir() const { return root_ / "data" / "Localization"; }
    fs::path CacheFile(const std::string& language) const {
        return LocalizationDir() / (language + ".txt");
    }
    // A new run with the client started, stepped until its translation work has settled.
    void Run(const std::string& language) {
        NewRun(language);
        StartClient(false);
        // A failed ASSERT leaves only Run; the calling test goes on.
        ASSERT_TRUE(StepUntil([this] { return NetworkChecked(); }));
        rt().RunFrames(4);
        for (int i = 0; i < 50 && rt().FindClassState<service::ServiceHost>()->Http().Pending();
             ++i)
            StepUntil([] { return false; }, 1);
    }
    size_t MenuRequests() const { return server_.Count("/v3/translations/menu"); }
    // Lists what is left of unfinished writes. The tests expect nothing here even after a write or
    // a move has failed.
    std::vector<fs::path> Partial() const { return FilesIn(root_ / "data" / ".partial"); }

    std::unique_ptr<platform::test::SmallDisk> disk_;
};

TEST_F(TranslationCacheDisk, AFileInPlaceOfTheFolderStillLoadsTheDownloadAndCachesLater) {
    // downloads is what one run without a cache asks for: English and then Russian make two, an
    // English device needs one.
    struct Case {
        const char* language;
        const char* greeting;
        size_t downloads;
    };
    for (const Case& c : {Case{"Russian", "Привет", 2}, Case{"English", "Hello", 1}}) {
        SCOPED_TRACE(c.language);
        fs::remove_all(root_ / "data");
        fs::create_directories(root_ / "data");
        // A plain file with the folder's name makes both creating the folder and moving a table
        // into it fail. The unnamed stream closes at the end of the statement, so the file is
        // complete before the run.
        std::ofstream(LocalizationDir()) << "in the way";
        // The server counts over the whole test, so each case measures from its own start.
        const size_t before = MenuRequests();
        Run(c.language);
        EXPECT_EQ(ZelkorLocalization::Get("greeting"), c.greeting);
        EXPECT_TRUE(log_->Contains("cannot make the translation cache"));
        // The table could be written, and only the move to its final place failed. That is why the
        // partial folder must be checked as well.
        EXPECT_TRUE(log_->Contains("Localization cache: cannot move "));
        EXPECT_TRUE(log_->Contains(" into " + CacheFile(c.language).string() + ": "));
        EXPECT_TRUE(Partial().empty());
        EXPECT_EQ(MenuRequests(), before + c.downloads);

        fs::remove(LocalizationDir());
        Run(c.language);  // the folder can be made now: downloaded again and cached
        // The first run cached nothing, so the second repeats all its downloads: before + 4 for
        // Russian, before + 2 for English.
        EXPECT_EQ(MenuRequests(), before + 2 * c.downloads);
        EXPECT_EQ(ReadFile(CacheFile("English")), kBom + kEnglish);
        EXPECT_EQ(ZelkorLocalization::Get("greeting"), c.greeting);
        // The first run logged this prefix, so the check also relies on log_ covering the current
        // run alone.
        EXPECT_FALSE(log_->Contains("Localization cache:"));
        Run(c.language);
        EXPECT_EQ(MenuRequests(), before + 2 * c.downloads) << "served from the cache";
    }
}

TEST_F(TranslationCacheDisk, AFullDiskStillLoadsTheDownloadLeavesNoPartialTableAndCachesLater) {
    // keepFree is the number of bytes left on the disk. englishFits says whether the short English
    // table still goes into them, which also decides how many downloads the next run needs.
    struct Case {
        const char* what;
        size_t keepFree;
        bool englishFits;
    };
    const Case cases[] = {{"nothing left", 0, false},
                          {"a page left, too little for the Russian table", 4096, true}};
    const std::string big = BigRussian();
    ScriptTables(big);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: the runtime lets go of the folder, the disk is unmounted, and only
        // then is the plain folder beneath it cleared and made again for the next disk.
        runtime_.reset();
        disk_.reset();
        fs::remove_all(root_ / "data");  // under the size limit the last case's files stay
        fs::create_directories(root_ / "data");
        disk_ = std::make_unique<platform::test::SmallDisk>(DataDir());
        SCOPED_TRACE(disk_->Kind());
        // Without a filled disk the writes would succeed and the case would test nothing, hence
        // the ASSERT.
        ASSERT_TRUE(disk_->Fill(c.keepFree));
        const size_t before = MenuRequests();
        Run("Russian");
        EXPECT_EQ(MenuRequests(), before + 2);
        EXPECT_EQ(ZelkorLocalization::Get("greeting"), "Привет");
        // key399 is the last entry of the big table, so finding it shows that the download was
        // loaded to its end although it could not be saved.
        EXPECT_TRUE(ZelkorLocalization::Exists("key399"));
        EXPECT_TRUE(log_->Contains("Localization cache: cannot write"));
        EXPECT_FALSE(fs::exists(CacheFile("Russian")));
        EXPECT_EQ(fs::exists(CacheFile("English")), c.englishFits);
        if (c.englishFits) {
            EXPECT_EQ(ReadFile(CacheFile("English")), kBom + kEnglish);
        }
        EXPECT_TRUE(Partial().empty());

        disk_->Free();
        Run("Russian");
        // With English cached only Russian is asked for again, 2 + 1 = 3; with nothing cached both
        // are, 2 + 2 = 4.
        EXPECT_EQ(MenuRequests(), before + (c.englishFits ? 3 : 4));
        EXPECT_EQ(ReadFile(CacheFile("Russian")), kBom + big);
        EXPECT_EQ(ZelkorLocalization::Get("greeting"), "Привет");
        EXPECT_FALSE(log_->Contains("Localization cache:"));
    }
}

// The five texts are half a table, an empty file, a lone byte order mark, binary bytes, and
// readable JSON without "data". The binary one gives its length of 10 because it starts with a
// zero byte, which would otherwise end the string at once.
TEST_F(TranslationCacheDisk, ADamagedCachedTableIsReportedAndEnglishServesInstead) {
    // What a writer cut short by a crash, or a bad sector, can leave behind.
    const std::string damaged[] = {
        kBom + kRussian.substr(0, kRussian.size() / 2),
        "",
        kBom,
        std::string("\x00\xff\x13garbage", 10),
        kBom + R"({"status":"success"})",
    };
    struct Case {
        const char* what;
        bool englishDamaged;
        const char* language;
        const char* greeting;
    };
    // The greeting shows how far the fallback goes: from the device language to the cached
    // English, and from there to the built-in table.
    const Case cases[] = {
        {"the device language's table, English whole", false, "Russian", "Hello"},
        {"both tables", true, "Russian", "Hello (built in)"},
        {"the English table of an English device", true, "English", "Hello (built in)"},
    };
    for (const Case& c : cases) {
        for (const std::string& text : damaged) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(testing::PrintToString(text));
            fs::remove_all(LocalizationDir());
            fs::create_directories(LocalizationDir());
            std::ofstream(CacheFile("English"), std::ios::binary)
                << (c.englishDamaged ? text : kBom + kEnglish);
            // On an English device the file written just above is already the one under test.
            if (std::string(c.language) != "English")
                std::ofstream(CacheFile(c.language), std::ios::binary) << text;
            const size_t before = MenuRequests();
            Run(c.language);
            // A damaged file still counts as cached: the run falls back without downloading it
            // again.
            EXPECT_EQ(MenuRequests(), before) << "a cached file is used as it is";
            EXPECT_TRUE(log_->Contains("Localization from " + CacheFile(c.language).string()));
            EXPECT_EQ(ZelkorLocalization::Get("greeting"), c.greeting);
        }
    }
}

}  // namespace
}  // namespace localization

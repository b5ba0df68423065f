/*
 * Feeds the client broken downloads and broken cache files and checks which table it ends up with
 * and what it leaves in the cache. Transport failures come from a raw server that sends exact
 * bytes, while bad bodies inside complete replies come from the fixture's scripted server. Run
 * starts a client and waits for its requests to finish; the tests then look at the log, the
 * greeting and the cache folder. A failed transfer or a reply without a usable "data" falls back
 * to English, but a reply that cannot be read as a table reply at all leaves no table loaded.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "localization/ZelkorLocalization.h"
#include "service/ZelkorAPI.h"
#include "tests/platform/RawReplyServer.h"
#include "tests/service/ServiceFixture.h"

namespace localization {
namespace {

using platform::test::RawReplyServer;
using service::test::Reply;
using service::test::ScriptedServer;

constexpr const char* kMenu = "/v3/translations/menu";
const std::string kBom = "\xEF\xBB\xBF";
const std::string kBuiltIn = R"x({"status":"success","data":{"greeting":"Hello (built in)"}})x";
const std::string kEnglish = R"({"status":"success","data":{"greeting":"Hello"}})";

class TranslationFault : public service::test::ServiceFixture {
  protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        WriteAsset("resources/Localization/English.txt", kBuiltIn);
    }
    std::filesystem::path CacheDir() const { return root_ / "data" / "Localization"; }
    // A run of the client until its translation work has settled.
    void Run(const std::string& language = "English",
             std::optional<double> totalTimeoutSeconds = std::nullopt) {
        NewRun(language);
        // The settings belong to the runtime that NewRun has just made, and they must be changed
        // before StartClient sends the first request.
        if (totalTimeoutSeconds)
            rt().ClassState<service::ServiceSettings>().http.totalTimeoutSeconds =
                *totalTimeoutSeconds;
        StartClient(false);
        ASSERT_TRUE(StepUntil([this] { return NetworkChecked(); }));
        // An empty request queue could also mean that nothing has started yet, so the ZelkorAPI
        // object must exist too.
        ASSERT_TRUE(StepUntil([this] {
            return service::ServiceHost::Of(rt()).Http().Pending() == 0 &&
                   rt().FindObjectOfType<service::ZelkorAPI>() != nullptr;
        }));
        // A few more frames let the finished replies be handled.
        rt().RunFrames(4);
    }
};

TEST_F(TranslationFault, ADownloadWithoutAWholeAnswerFallsBackAndCachesNothing) {
    // bytes has three meanings: text is sent as it is, an empty string closes the connection
    // without a reply, and nullopt keeps it open in silence. An empty error checks only the start
    // of the log line.
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: accepts and never answers
        const char* error;
    };
    // The first case promises 1000 bytes and sends far fewer. The 20 MiB body is valid JSON padded
    // with spaces, so only the limit of 8388608 bytes (8 MiB) can refuse it.
    const Case cases[] = {
        {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + kEnglish, ""},
        {"headers cut short", "HTTP/1.1 200 OK\r\nConte",
         "the connection closed inside the response headers"},
        {"closed without a word", "", ""},
        {"20 MiB body", RawReplyServer::Response(200, kEnglish + std::string(20u << 20, ' ')),
         "response body exceeds the limit of 8388608 bytes"},
        {"silent", std::nullopt, "Timeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests for other paths get a good ping reply, so the network check passes and only the
        // translation download fails.
        RawReplyServer raw([&c](const std::string& path) -> std::optional<std::string> {
            if (path == kMenu) return c.bytes;
            return RawReplyServer::Response(200, ScriptedServer::PingReply());
        });
        ASSERT_TRUE(raw.Ok());
        serviceUrl_ = raw.Url();
        // The short total timeout of 0.4 seconds lets the silent case end quickly.
        Run("Russian", 0.4);
        EXPECT_EQ(raw.Count(kMenu), 1u);  // English first; it failed, so nothing more
        EXPECT_TRUE(
            log_->Contains(std::string("ZelkorAPI:Error processing ") + kMenu + ":" + c.error));
        // English failed and was not cached, so only the built-in table is left, even for a
        // Russian device.
        EXPECT_EQ(ZelkorLocalization::Get("greeting"), "Hello (built in)");
        EXPECT_TRUE(FilesIn(CacheDir()).empty());
    }
}

// Nested far deeper than any table; small enough to pass the body cap many times over.
std::string Deep() { return std::string(100000, '[') + std::string(100000, ']'); }

TEST_F(TranslationFault, AnUnreadableReplyLoadsNoTableAndCachesNothing) {
    // All of these arrive with HTTP status 200, so the fault lies in the body alone: not JSON, cut
    // short, an array at the top, a status that is no string, empty, or nested too deeply.
    for (const std::string& body :
         {std::string("<html>502</html>"), std::string(R"({"status":"success","data":{"a":)"),
          std::string(R"([{"status":"success","data":{}}])"), std::string(R"({"status":5})"),
          std::string(""), R"({"status":"success","data":{"a":)" + Deep() + "}}"}) {
        // Only the start is shown, since the deep body is over 200,000 characters long.
        SCOPED_TRACE(body.substr(0, 40));
        server_.Script(kMenu, Reply{200, body});
        Run();
        // Not even the built-in table is loaded, unlike after a failed transfer.
        EXPECT_TRUE(ZelkorLocalization::Keys().empty());
        EXPECT_TRUE(log_->Contains("no table is loaded in this run"));
        EXPECT_TRUE(FilesIn(CacheDir()).empty());
    }
}

TEST_F(TranslationFault, ADeeplyNestedCachedTableIsRefusedForTheBuiltInOne) {
    // The bad table is put in the cache before the client starts, so it is read from disk and not
    // downloaded.
    std::filesystem::create_directories(CacheDir());
    std::ofstream(CacheDir() / "English.txt", std::ios::binary)
        << kBom << R"({"status":"success","data":{"a":)" << Deep() << "}}";
    Run();
    EXPECT_TRUE(log_->Contains("English.txt: the table reply is nested too deeply"));
    EXPECT_EQ(ZelkorLocalization::Get("greeting"), "Hello (built in)");
    // The refused cache file does not lead to a download.
    EXPECT_EQ(server_.Count(kMenu), 0u);
}

TEST_F(TranslationFault, ASuccessThatIsNoTableIsNotCachedAndTheNextStartTriesAgain) {
    struct Case {
        const char* name;
        std::string body;
        const char* error;
    };
    const Case cases[] = {
        {"data a string", R"({"status":"success","data":"x"})", "has no \"data\""},
        {"data an array", R"({"status":"success","data":["a","b"]})", "has no \"data\""},
        {"no data", R"({"status":"success"})", "has no \"data\""},
    };
    // Each bad body is tried once as the English reply and once as the Russian one; the cache is
    // cleared each time so that the download really happens.
    for (const Case& c : cases) {
        for (const char* language : {"English", "Russian"}) {
            SCOPED_TRACE(std::string(c.name) + " " + language);
            std::filesystem::remove_all(CacheDir());
            // English is always fine here; the device language's reply is the bad one.
            server_.Script(kMenu, [&c, language](const service::test::Received& r) {
                if (r.query == std::string("language=") + language) return Reply{200, c.body};
                return Reply{200, kEnglish};
            });
            Run(language);
            EXPECT_TRUE(log_->Contains(std::string("Localization from the ") + language +
                                       " download: the table reply " + c.error + "; not cached"));
            EXPECT_FALSE(std::filesystem::exists(CacheDir() / (std::string(language) + ".txt")));
            // The fallback: English from the cache when it came, else the built-in table.
            EXPECT_EQ(ZelkorLocalization::Get("greeting"),
                      std::string(language) == "English" ? "Hello (built in)" : "Hello");

            // From here every language gets a good table. The bad reply left no cache file, so the
            // next run must ask again and cache what it gets.
            server_.Script(kMenu, Reply{200, kEnglish});
            Run(language);
            EXPECT_EQ(ZelkorLocalization::Get("greeting"), "Hello");
            EXPECT_EQ(ReadFile(CacheDir() / (std::string(language) + ".txt")), kBom + kEnglish);
        }
    }
}

TEST_F(TranslationFault, TextsOfOtherKindsLoadInTheirTextForm) {
    // The line break inside the raw string falls between two members, where JSON allows white
    // space.
    server_.Script(kMenu, Reply{200, R"({"status":"success","data":{"n":5,"z":null,"l":[1,"x"],
                                         "o":{"k":"v"},"s":"ok"}})"});
    Run();
    EXPECT_EQ(ZelkorLocalization::Get("n"), "5");
    EXPECT_EQ(ZelkorLocalization::Get("z"), "null");
    // Arrays and objects become compact JSON text, and a null becomes the word "null" rather than
    // an empty text.
    EXPECT_EQ(ZelkorLocalization::Get("l"), R"([1,"x"])");
    EXPECT_EQ(ZelkorLocalization::Get("o"), R"({"k":"v"})");
    EXPECT_EQ(ZelkorLocalization::Get("s"), "ok");
    EXPECT_TRUE(std::filesystem::exists(CacheDir() / "English.txt"));
}

}  // namespace
}  // namespace localization

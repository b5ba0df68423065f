/*
 * Checks the translations menu endpoint through GET requests. A shipped language must return its
 * JSON table unchanged as the envelope's data, a name without a table must give an error status
 * with a message, and a table with unusable content must count as a storage error.
 */
#include <gtest/gtest.h>

#include "tests/devservice/ServiceFixture.h"

namespace devservice::test {

namespace {

using nlohmann::json;
using platform::HttpMethod;

class Translations : public ServiceFixture {
  protected:
    Reply Menu(const std::string& query) {
        return Send({HttpMethod::Get, "/v3/translations/menu", query});
    }
};

TEST_F(Translations, ShippedLanguagesAnswerTheirTable) {
    for (const char* language : {"English", "Russian"}) {
        const Reply r = Menu(std::string("language=") + language);
        ASSERT_TRUE(r.Success()) << language << ": " << r.http.body;
        const json file = json::parse(
            ReadWholeFile(std::string(WASP_DEVSERVICE_TRANSLATIONS) + "/" + language + ".json"));
        EXPECT_EQ(r.envelope["data"], file) << language;
        EXPECT_TRUE(r.envelope["data"].contains("start_error_http")) << language;
    }
}

TEST_F(Translations, OtherLanguagesAreAFailureWithAMessage) {
    for (const char* query : {"language=German", "language=Klingon", "language=..%2FEnglish",
                              "language=", "lang=English"}) {
        const Reply r = Menu(query);
        EXPECT_EQ(r.envelope.value("status", ""), "error") << query;
        EXPECT_EQ(r.Message(), "UnknownLanguage") << query;
    }
}

TEST_F(Translations, ABrokenTableIsAStorageError) {
    // A nested object makes the German table fail as a whole, while the number in the French one
    // comes through as 3, so values need not be strings.
    WriteWholeFile(dir.File("German.json"), R"({"a": {"nested": 1}})");
    WriteWholeFile(dir.File("French.json"), R"({"bonjour": "Bonjour", "n": 3})");
    // Set ahead of StartServer so that the server started here reads the two files written above.
    settings.translationsFolder = dir.Path();
    ASSERT_TRUE(StartServer());
    EXPECT_EQ(Menu("language=German").Message(), "DatabaseError");
    const Reply r = Menu("language=French");
    ASSERT_TRUE(r.Success()) << r.http.body;
    EXPECT_EQ(r.envelope["data"]["n"], 3);
}

}  // namespace
}  // namespace devservice::test

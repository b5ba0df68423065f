#include <gtest/gtest.h>

#include "platform/UrlHandler.h"

namespace {

TEST(UrlHandler, PassesTheLinkAsOneArgument) {
    platform::UrlHandler handler;
    std::vector<std::string> seen;
    handler.SetLauncher([&](const std::vector<std::string>& argv, std::string&) {
        seen = argv;
        return true;
    });
    std::string error;
    ASSERT_TRUE(handler.Open("mailto:help@example.org?subject=A%20B&body=x%0Ay", error));
    EXPECT_EQ(seen, (std::vector<std::string>{"xdg-open",
                                              "mailto:help@example.org?subject=A%20B&body=x%0Ay"}));
}

TEST(UrlHandler, RefusesOtherSchemesAndRawControlCharacters) {
    const char* bad[] = {"file:///etc/passwd",   "javascript:alert(1)", "https://a b",
                         "mailto:a@b\nBcc: c@d", "-https://x",          "",
                         "https://x\t"};
    platform::UrlHandler handler;
    int launched = 0;
    handler.SetLauncher(
        [&](const std::vector<std::string>&, std::string&) { return ++launched, true; });
    for (const char* url : bad) {
        std::string error;
        EXPECT_FALSE(handler.Open(url, error)) << url;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(launched, 0);
}

TEST(UrlHandler, SpawnReportsAMissingOpenerAndAFailingOne) {
    std::string error;
    EXPECT_FALSE(platform::UrlHandler::Spawn({"/nonexistent/opener", "https://x"}, error));
    EXPECT_NE(error.find("cannot start"), std::string::npos);
    EXPECT_TRUE(platform::UrlHandler::Spawn({"true", "https://x"}, error));
    EXPECT_FALSE(platform::UrlHandler::Spawn({"false", "https://x"}, error));
}

}  // namespace

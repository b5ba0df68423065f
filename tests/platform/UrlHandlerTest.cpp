/*
 * Checks that a mail or web link reaches the desktop opener unchanged and that other text is
 * refused with an error. The first two tests install a launcher that records or counts calls, so
 * no process starts; the last runs Spawn on real commands.
 */
#include <gtest/gtest.h>

#include "platform/UrlHandler.h"

namespace {

TEST(UrlHandler, PassesTheLinkAsOneArgument) {
    platform::UrlHandler handler;
    std::vector<std::string> seen;
    handler.SetLauncher([&](const std::vector<std::string>& argv) {
        seen = argv;
        return engine::Status::Success();
    });
    ASSERT_TRUE(handler.Open("mailto:help@example.org?subject=A%20B&body=x%0Ay"));
    EXPECT_EQ(seen, (std::vector<std::string>{"xdg-open",
                                              "mailto:help@example.org?subject=A%20B&body=x%0Ay"}));
}

TEST(UrlHandler, RefusesOtherSchemesAndRawControlCharacters) {
    // Besides wrong schemes, the list has a raw space, newline and tab, a leading dash and an
    // empty text. The escaped %20 and %0A above pass.
    const char* bad[] = {"file:///etc/passwd",   "javascript:alert(1)", "https://a b",
                         "mailto:a@b\nBcc: c@d", "-https://x",          "",
                         "https://x\t"};
    platform::UrlHandler handler;
    int launched = 0;
    handler.SetLauncher(
        [&](const std::vector<std::string>&) { return ++launched, engine::Status::Success(); });
    for (const char* url : bad) {
        const engine::Status opened = handler.Open(url);
        EXPECT_FALSE(opened) << url;
        EXPECT_FALSE(opened.Error().empty());
    }
    EXPECT_EQ(launched, 0);
}

TEST(UrlHandler, SpawnReportsAMissingOpenerAndAFailingOne) {
    const engine::Status missing =
        platform::UrlHandler::Spawn({"/nonexistent/opener", "https://x"});
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.Error().find("cannot start"), std::string::npos);
    // These commands just exit with 0 and 1, so Spawn's result must follow the exit status.
    EXPECT_TRUE(platform::UrlHandler::Spawn({"true", "https://x"}));
    EXPECT_FALSE(platform::UrlHandler::Spawn({"false", "https://x"}));
}

}  // namespace

/*
 * Checks how Shorten treats a line that fits, one that is too long, and one made of two-byte
 * letters.
 */
#include <gtest/gtest.h>

#include "app/ConsoleLogSink.h"

namespace {

using app::ConsoleLogSink;

TEST(ConsoleLogSink, LongLinesAreCutAndSayWhereTheWholeLineIs) {
    const std::string shortLine = "ZelkorAPI:/v3/_ping:Status Code:200";
    EXPECT_EQ(ConsoleLogSink::Shorten(shortLine, "out/engine.log"), shortLine);

    // The prefix has 16 characters, so the whole line has 916.
    const std::string reply = "Downloaded Data:" + std::string(900, 'x');
    const std::string cut = ConsoleLogSink::Shorten(reply, "out/engine.log");
    EXPECT_LE(cut.size(), ConsoleLogSink::kMaxChars + 20);
    // Searching backwards from position 0 makes this a prefix test.
    EXPECT_EQ(cut.rfind("Downloaded Data:xxx", 0), 0u);
    EXPECT_NE(cut.find("more characters, whole in out/engine.log)"), std::string::npos) << cut;
    EXPECT_NE(ConsoleLogSink::Shorten(reply, "").find("more characters)"), std::string::npos);

    // Cyrillic is two bytes a letter: the cut never leaves half of one.
    const std::string russian = [] {
        std::string s;
        for (int i = 0; i < 300; ++i) s += "\xD0\xAF";
        return s;
    }();
    const std::string shown = ConsoleLogSink::Shorten(russian, "");
    const size_t kept = shown.find("...");
    ASSERT_NE(kept, std::string::npos);
    // Each letter takes two bytes from offset 0, so whole letters put the dots at an even offset.
    EXPECT_EQ(kept % 2, 0u) << "a letter was split";
}

}  // namespace

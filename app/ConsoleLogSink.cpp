#include "app/ConsoleLogSink.h"

namespace app {

ConsoleLogSink::ConsoleLogSink(std::string fullLogPath, engine::LogLevel minimum, std::FILE* out)
    : fullLogPath_(std::move(fullLogPath)), minimum_(minimum), out_(out) {}

std::string ConsoleLogSink::Shorten(std::string_view text, const std::string& fullLogPath) {
    if (text.size() <= kMaxChars) return std::string(text);
    size_t cut = kMaxChars - 80;
    // Never split a UTF-8 sequence: back up to the start of a character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    std::string out(text.substr(0, cut));
    out += "... (" + std::to_string(text.size() - cut) + " more characters";
    out += fullLogPath.empty() ? ")" : ", whole in " + fullLogPath + ")";
    return out;
}

void ConsoleLogSink::Write(engine::LogLevel level, std::string_view text) {
    if (static_cast<int>(level) < static_cast<int>(minimum_)) return;
    // A line may hold several lines (a table's texts); the console keeps to one per entry.
    std::string flat(text);
    for (char& c : flat)
        if (c == '\n' || c == '\r') c = ' ';
    const std::string shown = Shorten(flat, fullLogPath_);
    std::fprintf(out_, "[%s] %s\n", engine::LogLevelName(level), shown.c_str());
}

}  // namespace app

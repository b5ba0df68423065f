/*
 * Funnels log lines and progress lines through one private writer that stamps, tags and flushes
 * them, and that drops lines quietly when the file could not be opened.
 */
#include "app/RunLogFile.h"

namespace app {

RunLogFile::RunLogFile(const std::string& path, Clock clock) : clock_(std::move(clock)) {
    file_ = std::fopen(path.c_str(), "w");
}

RunLogFile::~RunLogFile() {
    if (file_) std::fclose(file_);
}

void RunLogFile::WriteLine(const char* tag, std::string_view text) {
    if (!file_) return;
    // Without a clock, lines are stamped 0.000 s and frame 0.
    const Stamp s = clock_ ? clock_() : Stamp{};
    std::fprintf(file_, "%9.3f s  frame %6ld  [%s] %.*s\n", s.gameSeconds, s.frame, tag,
                 static_cast<int>(text.size()), text.data());
    std::fflush(file_);
}

void RunLogFile::Write(engine::LogLevel level, std::string_view text) {
    WriteLine(engine::LogLevelName(level), text);
}

void RunLogFile::WriteProgress(std::string_view text) { WriteLine("run", text); }

}  // namespace app

/*
 * Appends each log line to a file, flushing after every write so that lines already logged are not
 * left in the stdio buffer if the process crashes.
 */
#include "engine/core/FileLogSink.h"

namespace engine {

FileLogSink::FileLogSink(const std::string& path) { file_ = std::fopen(path.c_str(), "a"); }

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

void FileLogSink::Write(LogLevel level, std::string_view text) {
    if (!file_) return;
    std::fprintf(file_, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()),
                 text.data());
    std::fflush(file_);
}

}  // namespace engine

/*
 * Prints log messages to stderr with their level in front, dropping those that rank below the
 * minimum.
 */
#include "engine/core/StderrLogSink.h"

#include <cstdio>

namespace engine {

void StderrLogSink::Write(LogLevel level, std::string_view text) {
    if (static_cast<int>(level) < static_cast<int>(minimum_)) return;
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()),
                 text.data());
}

}  // namespace engine

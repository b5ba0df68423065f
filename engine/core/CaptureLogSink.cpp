/*
 * Stores a copy of each log line and counts lines by text or by level.
 */
#include "engine/core/CaptureLogSink.h"

namespace engine {

void CaptureLogSink::Write(LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
}

// An empty fragment is found in every line, so it counts them all.
size_t CaptureLogSink::Count(std::string_view fragment) const {
    size_t n = 0;
    for (const auto& line : lines_)
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

size_t CaptureLogSink::Count(LogLevel level) const {
    size_t n = 0;
    for (const auto& line : lines_)
        if (line.level == level) ++n;
    return n;
}

}  // namespace engine

/*
 * Passes each log line to the sinks in turn and gives the levels their text names.
 */
#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    // A sink that logs from inside Write would recurse forever.
    if (writing_) return;
    // While this is set, a line logged by a sink is dropped for all sinks, not queued.
    writing_ = true;
    for (auto& sink : sinks_) sink->Write(level, text);
    writing_ = false;
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    // Null is kept out because Write calls each entry unchecked. A sink added twice gets each line
    // twice, until RemoveSink drops both entries.
    if (sink) sinks_.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void Log::ClearSinks() { sinks_.clear(); }

}  // namespace engine

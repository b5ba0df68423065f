/*
 * Adds one to a fragment's count for each log line that contains it, however often.
 */
#include "app/CountingLogSink.h"

namespace app {

CountingLogSink::CountingLogSink(std::vector<std::string> fragments) {
    for (auto& f : fragments) counts_.emplace_back(std::move(f), 0);
}

void CountingLogSink::Write(engine::LogLevel, std::string_view text) {
    for (auto& [fragment, count] : counts_)
        if (text.find(fragment) != std::string_view::npos) ++count;
}

// Matches a whole fragment as given to the constructor; another text gives 0.
size_t CountingLogSink::Count(std::string_view fragment) const {
    for (const auto& [f, count] : counts_)
        if (f == fragment) return count;
    return 0;
}

}  // namespace app

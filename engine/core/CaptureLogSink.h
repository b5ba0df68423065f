#pragma once

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

struct LogLine {
    LogLevel level;
    std::string text;
};

// Keeps every line in memory, for tests and for the in-app console.
class CaptureLogSink : public LogSink {
  public:
    void Write(LogLevel level, std::string_view text) override;

    const std::vector<LogLine>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    // Lines whose text contains the fragment (any level).
    size_t Count(std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    bool Contains(std::string_view fragment) const { return Count(fragment) > 0; }

  private:
    std::vector<LogLine> lines_;
};

}  // namespace engine

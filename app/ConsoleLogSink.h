#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace app {

// The log as the console shows it: on stderr, each line cut to a readable length. Replies and
// tables the service layer logs whole stay whole in the log file.
class ConsoleLogSink : public engine::LogSink {
  public:
    static constexpr size_t kMaxChars = 400;

    // `fullLogPath` is named in a shortened line so the reader knows where the rest is.
    ConsoleLogSink(std::string fullLogPath, engine::LogLevel minimum, std::FILE* out = stderr);
    void Write(engine::LogLevel level, std::string_view text) override;

    // The text as the console prints it.
    static std::string Shorten(std::string_view text, const std::string& fullLogPath);

  private:
    std::string fullLogPath_;
    engine::LogLevel minimum_;
    std::FILE* out_;
};

}  // namespace app

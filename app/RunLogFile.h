#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace app {

// engine.log of a run: every log line whole, stamped with the game time and the frame number,
// and the player's own progress lines (scenes, stages, the end) among them.
class RunLogFile : public engine::LogSink {
  public:
    struct Stamp {
        double gameSeconds = 0;
        long frame = 0;
    };
    using Clock = std::function<Stamp()>;

    RunLogFile(const std::string& path, Clock clock);
    ~RunLogFile() override;
    RunLogFile(const RunLogFile&) = delete;
    RunLogFile& operator=(const RunLogFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    void Write(engine::LogLevel level, std::string_view text) override;
    // A progress line of the player, as printed on the console.
    void WriteProgress(std::string_view text);

  private:
    void WriteLine(const char* tag, std::string_view text);

    std::FILE* file_ = nullptr;
    Clock clock_;
};

}  // namespace app

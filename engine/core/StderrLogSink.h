/*
 * Log sink holding a least level, Info unless given, below which its Write prints nothing.
 */
#pragma once

#include "engine/core/Log.h"

namespace engine {

class StderrLogSink : public LogSink {
  public:
    explicit StderrLogSink(LogLevel minimum = LogLevel::Info) : minimum_(minimum) {}
    void Write(LogLevel level, std::string_view text) override;

  private:
    LogLevel minimum_;
};

}  // namespace engine

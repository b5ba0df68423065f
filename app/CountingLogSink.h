#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace app {

// Counts log lines holding given fragments, without keeping the lines (a long run would
// otherwise hold its whole log in memory).
class CountingLogSink : public engine::LogSink {
  public:
    explicit CountingLogSink(std::vector<std::string> fragments);
    void Write(engine::LogLevel level, std::string_view text) override;
    size_t Count(std::string_view fragment) const;

  private:
    std::vector<std::pair<std::string, size_t>> counts_;
};

}  // namespace app

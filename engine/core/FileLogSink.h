#pragma once

#include <cstdio>
#include <string>

#include "engine/core/Log.h"

namespace engine {

// Appends every line to a file; a file that cannot be opened leaves the sink inert.
class FileLogSink : public LogSink {
  public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view text) override;

  private:
    std::FILE* file_ = nullptr;
};

}  // namespace engine

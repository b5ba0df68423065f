#pragma once

#include <cstdio>
#include <string>

#include "engine/core/Status.h"
#include "platform/headpose/ImuTrace.h"

namespace platform {

// Writes a trace in that format, to a temporary file renamed into place on Close. The columns
// follow the first sample: the sensors and the truth it carries.
class ImuTraceWriter {
  public:
    ImuTraceWriter() = default;
    ImuTraceWriter(const ImuTraceWriter&) = delete;
    ImuTraceWriter& operator=(const ImuTraceWriter&) = delete;
    ~ImuTraceWriter();

    engine::Status Open(const std::string& path);
    void Add(const ImuSample& sample);
    engine::Status Close();
    long long Rows() const { return rows_; }

  private:
    std::string path_, temp_;
    std::FILE* file_ = nullptr;
    bool headerWritten_ = false, acc_ = false, heading_ = false, field_ = false, truth_ = false;
    bool failed_ = false;
    long long rows_ = 0;
};

}  // namespace platform

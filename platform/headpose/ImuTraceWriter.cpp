/*
 * Writes samples as CSV that ImuTrace::Parse can read back. Open starts the temporary file, the
 * first Add fixes the columns and writes the header, and Close checks the stream before it renames
 * the file or, after a write error, removes it. The target path is therefore touched only by a
 * Close that found the writing sound.
 */
#include "platform/headpose/ImuTraceWriter.h"

#include <cstdio>
#include <filesystem>

namespace platform {

ImuTraceWriter::~ImuTraceWriter() {
    (void)Close();  // a writer left open loses its trace; Close says so to whoever calls it
}

engine::Status ImuTraceWriter::Open(const std::string& path) {
    path_ = path;
    temp_ = path + ".tmp";
    file_ = std::fopen(temp_.c_str(), "wb");
    if (!file_) {
        return engine::Status::Failure("cannot write the trace " + path);
    }
    headerWritten_ = failed_ = false;
    rows_ = 0;
    return engine::Status::Success();
}

void ImuTraceWriter::Add(const ImuSample& s) {
    if (!file_ || failed_) return;
    if (!headerWritten_) {
        acc_ = s.hasAcceleration;
        heading_ = s.hasHeading;
        // Parse refuses a file with both compass forms, so the heading wins when a sample has
        // both.
        field_ = s.hasField && !s.hasHeading;
        truth_ = s.hasTruth;
        std::fprintf(file_, "# Wasp Party sensor trace: head frame x right, y up, z forward\n");
        std::fprintf(file_, "time_s,gyro_x_rad_s,gyro_y_rad_s,gyro_z_rad_s");
        if (acc_) std::fprintf(file_, ",acc_x_m_s2,acc_y_m_s2,acc_z_m_s2");
        if (heading_) std::fprintf(file_, ",heading_deg");
        if (field_) std::fprintf(file_, ",mag_x_ut,mag_y_ut,mag_z_ut");
        if (truth_) std::fprintf(file_, ",true_w,true_x,true_y,true_z");
        std::fprintf(file_, "\n");
        headerWritten_ = true;
    }
    // Columns stay as the header says; a reading that went missing repeats as zeros.
    const glm::vec3 g = s.gyroRadiansPerSecond;
    // Nine significant digits are enough to read a float back exactly.
    std::fprintf(file_, "%.9f,%.9g,%.9g,%.9g", s.timeSeconds, g.x, g.y, g.z);
    if (acc_) {
        const glm::vec3 a = s.accelerationMs2;
        std::fprintf(file_, ",%.6g,%.6g,%.6g", a.x, a.y, a.z);
    }
    if (heading_) std::fprintf(file_, ",%.4f", s.headingDegrees);
    if (field_) std::fprintf(file_, ",%.6g,%.6g,%.6g", s.field.x, s.field.y, s.field.z);
    if (truth_) {
        // Parse refuses an all-zero orientation, so a missing truth becomes the identity instead
        // of zeros.
        const glm::quat q = s.hasTruth ? s.truth : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        std::fprintf(file_, ",%.9g,%.9g,%.9g,%.9g", q.w, q.x, q.y, q.z);
    }
    // Later calls to Add do nothing once this is set.
    if (std::fprintf(file_, "\n") < 0) failed_ = true;
    ++rows_;
}

engine::Status ImuTraceWriter::Close() {
    // Makes a second Close harmless, such as the destructor's after an explicit one.
    if (!file_) return engine::Status::Success();
    // Flushing brings out errors still hidden in the buffer before the rename. ferror stays set
    // once raised, so it covers the fprintf calls whose results are not looked at.
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_) && !failed_;
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    if (!flushed) {
        std::filesystem::remove(temp_, ec);
        return engine::Status::Failure("writing the trace " + path_ + " failed");
    }
    std::filesystem::rename(temp_, path_, ec);
    if (ec) {
        return engine::Status::Failure("cannot move the trace into place at " + path_ + ": " +
                                       ec.message());
    }
    return engine::Status::Success();
}

}  // namespace platform

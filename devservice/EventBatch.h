#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devservice/EventRecord.h"

namespace devservice {

// Reads an uploaded batch: a JSON array of event records, each with exactly the wire fields.
class EventBatch {
  public:
    // Empty when the body is not such an array; `problem` then says why (for the log).
    static std::optional<std::vector<EventRecord>> Parse(std::string_view body,
                                                         std::string* problem = nullptr);
    // Whether the text is a UTC time in the records' "yyyy-MM-ddTHH:mm:ss.fffZ" form.
    static bool IsTimestamp(const std::string& text);
    // Lower-case hex SHA-256 of the raw bytes; empty when the digest is unavailable.
    static std::string Sha256Hex(std::string_view bytes);
};

}  // namespace devservice

#pragma once

#include <string>

namespace platform {

// One header line; names compare case-insensitively on lookup, order is kept as sent/received.
struct HttpHeader {
    std::string name;
    std::string value;
};

}  // namespace platform

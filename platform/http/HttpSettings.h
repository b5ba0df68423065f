#pragma once

#include <cstddef>
#include <string>

namespace platform {

struct HttpSettings {
    double connectTimeoutSeconds = 10.0;
    // Whole exchange, connect included.
    double totalTimeoutSeconds = 30.0;
    // PEM file of trusted certificates; empty uses the system's store.
    std::string caBundlePath;
    // A larger response body aborts the exchange and reports an error instead of a cut body.
    std::size_t maxBodyBytes = 8u * 1024u * 1024u;
};

}  // namespace platform

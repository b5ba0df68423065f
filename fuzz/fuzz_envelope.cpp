// The service reply envelope reader on any body.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "wire/ServiceEnvelope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto envelope =
        wire::ServiceEnvelope::Read(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)envelope.Code();
    return 0;
}

// The sensor trace reader on any bytes: a trace file comes from the rider's disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/headpose/ImuTrace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)platform::ImuTrace::Parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                    "fuzz.csv");
    return 0;
}

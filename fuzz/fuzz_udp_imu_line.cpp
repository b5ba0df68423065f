// One sensor line as it arrives over UDP from any sender on the network.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/headpose/UdpImuLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::UdpImuLine line;
    const char* why = nullptr;
    (void)platform::UdpImuLine::Parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                      line, why);
    return 0;
}

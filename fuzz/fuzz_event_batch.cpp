// The service's event batch reader on any upload body.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "devservice/EventBatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (auto records = devservice::EventBatch::Parse(body))
        for (const auto& r : *records) (void)r.ToJson().dump();
    return 0;
}

// The e-mail rule on any bytes, valid UTF-8 or not.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/Utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)ui::Utils::IsValidEmail(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

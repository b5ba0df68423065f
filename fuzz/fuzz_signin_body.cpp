// The service's sign-in body reader on any body.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "devservice/SignInBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)devservice::SignInBody::Parse(
        std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

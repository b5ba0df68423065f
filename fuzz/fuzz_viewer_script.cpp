// The player's viewer script reader on any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ViewerScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)app::ViewerScript::Parse(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

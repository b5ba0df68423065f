// The player's config file on any content.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/PlayerOptions.h"
#include "fuzz/ScratchPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchPath scratch("config", ".json", false);
    const std::string& path = scratch.Path();
    // The file is truncated on each write, so a short input keeps no tail of a longer one before
    // it.
    ScratchPath::Write(path, data, size);
    // Fresh for each input.
    app::PlayerOptions options;
    (void)app::PlayerOptions::ApplyConfigFile(path, options);
    return 0;
}

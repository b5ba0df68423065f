// The attraction: from the start scene through the ride to the advert interlude and back.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Player.h"
#include "app/PlayerOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto options = app::PlayerOptions::Parse(args);
    if (!options) {
        std::fprintf(stderr, "waspparty: %s\n", options.Error().c_str());
        return app::ExitReason::Code(app::ExitReason::kUsage);
    }
    if (options->help) {
        std::fputs(app::PlayerOptions::Usage().c_str(), stdout);
        return 0;
    }
    app::Player player(std::move(*options));
    return player.Run();
}

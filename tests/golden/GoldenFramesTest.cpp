// The shipped ride from the logo to the advert interlude, drawn headless at a small size with a
// fixed step and seed and the autopilot as the viewer: chosen frames must match the pictures
// beside this file. The software renderer may round a pixel differently on another machine, so
// a pixel counts as off only past a small difference, and a small share of pixels may be off.
// WASP_GOLDEN_UPDATE=1 (`make golden`) rewrites the pictures after an intended change.
//
// The ride starts at the logo, with the adverts made ready as the start scene would: that
// scene waits on the service, whose replies land on whichever frame the wall clock gives them,
// and every later frame would shift with them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Random.h"
#include "engine/render/Image.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderSystem.h"
#include "platform/ads/AdvertService.h"
#include "tests/shipped/ShippedFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Image;

constexpr int kWidth = 240;
constexpr int kHeight = 136;

// What a frame shows: a scene, and the frame of that scene (counted from its first) it is.
struct Golden {
    const char* name;
    const char* scene;
    int frame;
};
// kStep is 1/32 s: frame 32 is one second into its scene.
constexpr Golden kFrames[] = {
    {"logo", "logo", 40},           {"night_view", "logo", 160},     {"party_opening", "party", 40},
    {"party_stage1", "party", 120}, {"party_stage2", "party", 380},  {"party_stage3", "party", 600},
    {"party_stage4", "party", 860}, {"party_stage5", "party", 1100}, {"party_end", "party", 1290},
    {"interlude", "interlude", 96},
};
// The ride reaches its interlude in under a minute of game time.
constexpr int kMostFrames = 90 * 32;

// A channel this far from the picture's puts the pixel off; this share of pixels may be off.
constexpr int kChannelTolerance = 24;
constexpr double kOffShare = 0.005;

struct Comparison {
    int off = 0;
    int largest = 0;
    Image diff;  // the picture dimmed, with the off pixels in red
};

Comparison Compare(const Image& golden, const Image& actual) {
    Comparison c;
    c.diff = Image(golden.Width(), golden.Height());
    for (int y = 0; y < golden.Height(); ++y)
        for (int x = 0; x < golden.Width(); ++x) {
            const auto g = golden.At(x, y);
            const auto a = actual.At(x, y);
            int d = 0;
            for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(g[k]) - int(a[k])));
            c.largest = std::max(c.largest, d);
            if (d > kChannelTolerance) {
                ++c.off;
                c.diff.Set(x, y, {255, static_cast<std::uint8_t>(std::min(255, d)), 0, 255});
            } else {
                const auto dim = static_cast<std::uint8_t>((g.r + g.g + g.b) / 12);
                c.diff.Set(x, y, {dim, dim, dim, 255});
            }
        }
    return c;
}

class GoldenFrames : public ShippedFixture {
  protected:
    void SetUp() override {
        ShippedFixture::SetUp();
        if (auto st = rt().Get<engine::RenderSystem>().UseHeadless(kWidth, kHeight); !st)
            GTEST_SKIP() << "no headless GL: " << st.Error();
        rt().GetRandom().Seed(7);
    }
    // Checks a filmed frame against its picture (or rewrites the picture); names the files of a
    // mismatch.
    void Check(const Golden& g, const Image& actual) {
        const fs::path goldenPath = fs::path(WASP_GOLDEN_DIR) / (std::string(g.name) + ".png");
        if (std::getenv("WASP_GOLDEN_UPDATE")) {
            auto written = engine::PngWriter::Write(goldenPath.string(), actual,
                                                    engine::PngWriter::kDefaultLevel);
            EXPECT_TRUE(written) << goldenPath << ": " << written.Error();
            std::printf("wrote %s\n", goldenPath.c_str());
            return;
        }
        auto golden = Image::LoadFile(goldenPath.string());
        ASSERT_TRUE(golden) << goldenPath << ": " << golden.Error()
                            << " (make golden writes the pictures)";
        const Image& want = golden.Value();
        ASSERT_EQ(actual.Width(), want.Width()) << g.name;
        ASSERT_EQ(actual.Height(), want.Height()) << g.name;
        const Comparison c = Compare(want, actual);
        const int allowed = static_cast<int>(kOffShare * want.Width() * want.Height());
        if (c.off <= allowed) return;
        const fs::path out = WASP_GOLDEN_OUT;
        fs::create_directories(out);
        const fs::path actualPath = out / (std::string(g.name) + ".actual.png");
        const fs::path diffPath = out / (std::string(g.name) + ".diff.png");
        (void)engine::PngWriter::Write(actualPath.string(), actual);
        (void)engine::PngWriter::Write(diffPath.string(), c.diff);
        ADD_FAILURE() << g.name << " (" << g.scene << ", frame " << g.frame << "): " << c.off
                      << " pixels off by more than " << kChannelTolerance << " (at most " << allowed
                      << " may be; largest difference " << c.largest << ")\n  expected "
                      << goldenPath << "\n  actual   " << actualPath << "\n  diff     " << diffPath
                      << "\n  after an intended change, `make golden` rewrites the pictures";
    }
};

TEST_F(GoldenFrames, ChosenFramesOfTheRideMatchTheCommittedPictures) {
    fs::remove_all(WASP_GOLDEN_OUT);  // no mismatch of an earlier run left to mislead
    // As the start scene leaves it: adverts ready for the interlude.
    rt().Get<platform::AdvertService>().Initialize("golden", true, nullptr);
    rt().RunFrames(64);
    ASSERT_TRUE(rt().Get<platform::AdvertService>().IsInitialized());
    ASSERT_TRUE(Enter(BuildIndexOf("logo"), 0));
    std::string scene = rt().Scenes().ActiveSceneName();
    int inScene = 0;
    size_t next = 0;
    for (int i = 0; i < kMostFrames && next < std::size(kFrames); ++i) {
        AutopilotStep();
        ++inScene;
        if (rt().Scenes().ActiveSceneName() != scene) {
            scene = rt().Scenes().ActiveSceneName();
            inScene = 1;
        }
        const Golden& g = kFrames[next];
        if (scene == g.scene && inScene == g.frame) {
            Check(g, rt().Get<engine::RenderSystem>().ReadFrame());
            ++next;
        }
    }
    ASSERT_EQ(next, std::size(kFrames))
        << "the ride never showed " << kFrames[next].name << " (" << kFrames[next].scene
        << ", frame " << kFrames[next].frame << "); it was in " << scene << " at frame " << inScene;
}

}  // namespace

// Real frames of the shipped scenes, drawn headless at a small size with a fixed step: what a
// rider sees through the viewer's two lenses.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/render/Image.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "ride/Local_VR_UIpointer.h"
#include "ride/WhiteSphere.h"
#include "tests/shipped/ShippedFixture.h"

namespace {

using engine::Image;

constexpr int kWidth = 320;
constexpr int kHeight = 180;

class ShippedFrames : public ShippedFixture {
  protected:
    void SetUp() override {
        ShippedFixture::SetUp();
        if (auto st = rt().Get<engine::RenderSystem>().UseHeadless(kWidth, kHeight); !st)
            GTEST_SKIP() << "no headless GL: " << st.Error();
    }
    Image Frame(const char* name) {
        Image frame = rt().Get<engine::RenderSystem>().ReadFrame();
        // WASP_FRAMES_DIR=/some/dir keeps the frames for a look.
        if (const char* dir = std::getenv("WASP_FRAMES_DIR"))
            (void)engine::PngWriter::Write(std::string(dir) + "/" + name + ".png", frame);
        return frame;
    }
    static float Luma(const Image& im, int x, int y) {
        const auto c = im.At(x, y);
        return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    }
    static double MeanLuma(const Image& im) {
        double sum = 0;
        for (int y = 0; y < im.Height(); ++y)
            for (int x = 0; x < im.Width(); ++x) sum += Luma(im, x, y);
        return sum / (im.Width() * im.Height());
    }
    // Normalised correlation of the left eye's half with the right eye's, the right shifted by
    // `shift` pixels, over the middle of each half (the lens leaves the corners black).
    static double HalfCorrelation(const Image& im, int shift) {
        const int half = im.Width() / 2;
        const int margin = half / 5;
        double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
        int n = 0;
        for (int y = im.Height() / 5; y < im.Height() * 4 / 5; ++y)
            for (int x = margin; x < half - margin; ++x) {
                const double a = Luma(im, x, y);
                const double b = Luma(im, half + x + shift, y);
                sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
                ++n;
            }
        const double cov = sab / n - (sa / n) * (sb / n);
        const double va = saa / n - (sa / n) * (sa / n);
        const double vb = sbb / n - (sb / n) * (sb / n);
        return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0.0;
    }
    static double BestHalfCorrelation(const Image& im) {
        double best = -1;
        for (int s = -10; s <= 10; ++s) best = std::max(best, HalfCorrelation(im, s));
        return best;
    }
    // The aim pointer's colour (materials/ride/aim_pointer.json), nowhere else in the party.
    static int MarkerPixels(const Image& im, int x0, int x1) {
        int n = 0;
        for (int y = 0; y < im.Height(); ++y)
            for (int x = x0; x < x1; ++x) {
                const auto c = im.At(x, y);
                n += c.r < 120 && c.g > 190 && c.b > 190;
            }
        return n;
    }
    // Into the party and past its opening fade, looking 60 degrees right of the first key
    // object (after the rig's re-centring), so that no stage starts yet.
    ride::ControllCamera& EnterParty() {
        EXPECT_TRUE(Enter(BuildIndexOf("party"), 6));
        pose->SetYawPitchRoll(pose->Yaw() + 60.0f, pose->Pitch());
        rt().RunFrames(42);
        auto* director = rt().FindObjectOfType<ride::ControllCamera>();
        if (!director) throw std::runtime_error("no director in the party");
        return *director;
    }
};

TEST_F(ShippedFrames, TheTwoEyeHalvesMatchUpToParallax) {
    auto& director = EnterParty();
    pose->SetYawPitchRoll(-35.0f, 5.0f);  // the room with guests, not only the key object
    rt().RunFrames(4);
    const Image still = Frame("eyes_still");
    EXPECT_GT(BestHalfCorrelation(still), 0.9);
    // In a stage: the rig flies, the lights and guests move.
    for (int i = 0; i < 200 && !director.start; ++i) AutopilotStep();
    ASSERT_TRUE(director.start);
    rt().RunFrames(90);
    const Image riding = Frame("eyes_riding");
    EXPECT_GT(BestHalfCorrelation(riding), 0.9);
}

TEST_F(ShippedFrames, TheWhiteFlashBrightensThePicture) {
    auto& director = EnterParty();
    const double before = MeanLuma(Frame("flash_before"));
    auto* sphere = director.GetComponent<ride::WhiteSphere>();
    ASSERT_NE(sphere, nullptr);
    sphere->OnSphere();  // as the stage clip's cue does
    rt().RunFrames(4);
    const double during = MeanLuma(Frame("flash_on"));
    EXPECT_GT(during, before + 40.0) << "before " << before << ", during " << during;
    sphere->OffSphere();
    rt().RunFrames(2);
    EXPECT_NEAR(MeanLuma(Frame("flash_off")), before, 3.0);
}

TEST_F(ShippedFrames, TheMarkerShowsWhenLookingAwayAndGoesNearTheTarget) {
    auto& director = EnterParty();
    auto* marker = rt().FindObjectOfType<ride::Local_VR_UIpointer>();
    ASSERT_NE(marker, nullptr);
    const int half = kWidth / 2;
    // 35 degrees right of the first key object: the pointer shows, in both eyes.
    pose->SetYawPitchRoll(pose->Yaw() - 25.0f, pose->Pitch());
    rt().RunFrames(3);
    Image frame = Frame("marker_away");
    EXPECT_TRUE(marker->visible);
    EXPECT_GE(MarkerPixels(frame, 0, half), 4);
    EXPECT_GE(MarkerPixels(frame, half, kWidth), 4);
    // On the target: it goes (within the second before the stage starts).
    for (int i = 0; i < 120 && marker->enableArrow; ++i) AutopilotStep();
    rt().RunFrames(2);
    ASSERT_FALSE(director.start);
    frame = Frame("marker_on_target");
    EXPECT_EQ(MarkerPixels(frame, 0, kWidth), 0);
}

TEST_F(ShippedFrames, AfterASceneChangeTheAmbientIsTheNewScenes) {
    const int logo = BuildIndexOf("logo");
    ASSERT_TRUE(Enter(logo, 6));
    const Image fresh = Frame("logo_fresh");
    const engine::Color logoAmbient = rt().Get<engine::RenderSettings>().AmbientSkyColor();

    auto& director = EnterParty();
    director.StartSequence("PartyColorChange");  // the party's colour cycle, as its cue starts it
    rt().RunFrames(4);
    ASSERT_NE(rt().Get<engine::RenderSettings>().AmbientSkyColor(), logoAmbient);

    ASSERT_TRUE(Enter(logo, 6));
    EXPECT_EQ(rt().Get<engine::RenderSettings>().AmbientSkyColor(), logoAmbient);
    const Image again = Frame("logo_after_party");
    ASSERT_EQ(again.Pixels().size(), fresh.Pixels().size());
    double diff = 0;
    for (size_t i = 0; i < fresh.Pixels().size(); ++i)
        diff += std::abs(int(fresh.Pixels()[i]) - int(again.Pixels()[i]));
    EXPECT_LT(diff / fresh.Pixels().size(), 1.0) << "mean difference per channel";
}

}  // namespace

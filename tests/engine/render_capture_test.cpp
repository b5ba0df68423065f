/*
 * Checks that images reach PNG files unchanged and in order, first from rendered frames through
 * FrameCapture and then from plain images through FrameEncoder. Each test writes into its own
 * temporary directory, calls Finish before it reads counts, errors or the directory, and decodes
 * the files again where it expects them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "engine/render/FrameCapture.h"
#include "engine/render/FrameEncoder.h"
#include "render_scene_fixture.h"

namespace {

namespace fs = std::filesystem;

// The process id and test name keep concurrent runs apart, and the removal clears leftovers of an
// earlier run with the same id. Call it only while a test is running, since current_test_info() is
// null otherwise.
fs::path TempDir() {
    fs::path dir = fs::temp_directory_path() /
                   ("wasp_capture_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

class RenderCapture : public RenderScene {
  protected:
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_ = TempDir();
};

// More captures in a row than there are read-back buffers and queue places, with the frame
// changing in between: each file holds its own frame, upright, and none is lost at the end.
TEST_F(RenderCapture, EveryFrameReachesItsFileInOrder) {
    UseGl(32, 16);
    engine::Camera& cam = AddCamera("Cam", kFull, engine::CameraClear::kSolidColor, kRed);
    // Covers the upper half in a fixed blue and, with depth 1, draws after Cam. A file written
    // upside down would show blue in the wrong half.
    auto& top = AddCamera("Top", {0, 0.5f, 1, 0.5f}, engine::CameraClear::kSolidColor, kBlue, 1);
    constexpr int kFrames = 9;
    std::atomic<int> hooked{0};
    {
        engine::FrameCapture capture(Render(), 2);
        for (int i = 0; i < kFrames; ++i) {
            // Red climbs from 0 to 1 while green falls, so the nine frames all differ. Neighbours
            // are about 32 of 255 apart, far above the comparison's tolerance of 3.
            cam.backgroundColor = {i / 8.0f, 1.0f - i / 8.0f, 0, 1};
            rt().Step();
            capture.Poll();
            const auto path = dir_ / ("f" + std::to_string(i) + ".png");
            ASSERT_TRUE(capture.Capture(path.string(), [&](const engine::Image&) { ++hooked; }));
        }
        capture.Finish();
        EXPECT_EQ(capture.GetStats().written, kFrames);
        EXPECT_TRUE(capture.TakeErrors().empty());
    }
    EXPECT_EQ(hooked.load(), kFrames);
    for (int i = 0; i < kFrames; ++i) {
        auto image = engine::Image::LoadFile((dir_ / ("f" + std::to_string(i) + ".png")).string());
        ASSERT_TRUE(image) << image.Error();
        // Rounds to the nearest byte: for i = 2, red is 0.25 * 255 + 0.5 = 64.25, giving 64, and
        // green is 191.75, giving 191.
        const auto r = static_cast<std::uint8_t>(i / 8.0f * 255.0f + 0.5f);
        const auto g = static_cast<std::uint8_t>((1.0f - i / 8.0f) * 255.0f + 0.5f);
        EXPECT_TRUE(engine::testing::ColourNear(image.Value().At(3, 12), {r, g, 0, 255})) << i;
        EXPECT_TRUE(engine::testing::ColourNear(image.Value().At(3, 2), {0, 0, 255, 255})) << i;
    }
    (void)top;
}

TEST_F(RenderCapture, WithoutAGpuACaptureIsAnErrorNotACrash) {
    engine::FrameCapture capture(Render());
    auto status = capture.Capture((dir_ / "none.png").string());
    EXPECT_FALSE(status);
    EXPECT_NE(status.Error().find("no GPU"), std::string::npos) << status.Error();
    capture.Finish();
    EXPECT_FALSE(fs::exists(dir_ / "none.png"));
}

// The destructor drains the queue; a file that cannot be written is reported, and the
// frames after it are still written.
TEST(FrameEncoder, DrainsAtExitAndReportsFailedFiles) {
    const fs::path dir = TempDir();
    std::vector<std::string> errors;
    {
        engine::FrameEncoder encoder(1);
        for (int i = 0; i < 5; ++i) {
            engine::Image image = encoder.Borrow(8, 4);
            image.Fill({static_cast<std::uint8_t>(i * 40), 0, 0, 255});
            // Nobody creates the directory "missing", so image 2 cannot be written.
            const fs::path path =
                i == 2 ? dir / "missing" / "x.png" : dir / ("e" + std::to_string(i) + ".png");
            encoder.Submit(path.string(), std::move(image));
        }
        encoder.Finish();
        // Kept outside the block because the encoder is destroyed at its end.
        errors = encoder.TakeErrors();
        EXPECT_EQ(encoder.GetStats().written, 4);
        EXPECT_EQ(encoder.GetStats().failed, 1);
        // Submitted after the last Finish, so only the destructor can get these three written.
        for (int i = 5; i < 8; ++i)
            encoder.Submit((dir / ("e" + std::to_string(i) + ".png")).string(),
                           engine::Image(8, 4, {1, 2, 3, 255}));
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("missing"), std::string::npos) << errors[0];
    for (int i : {0, 1, 3, 4, 5, 6, 7}) {
        auto image = engine::Image::LoadFile((dir / ("e" + std::to_string(i) + ".png")).string());
        ASSERT_TRUE(image) << i << ": " << image.Error();
        EXPECT_EQ(image.Value().Width(), 8);
    }
    fs::remove_all(dir);
}

}  // namespace

/*
 * Gives OpenGL tests a headless context shared by a suite and a known state at the start of each
 * test. SetUp makes the context current, resets the switches that tests tend to change and
 * collects logged lines; TearDown fails a test that leaves a GL error behind.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/GlContext.h"
#include "engine/render/GlErrors.h"

namespace engine::testing {

// One headless context per test suite; a machine without a working EGL fails these tests
// with the reason instead of skipping them.
class HeadlessGlTest : public ::testing::Test {
  protected:
    static constexpr int kSize = 64;

    static void SetUpTestSuite() {
        auto made = GlContext::CreateHeadless(kSize, kSize);
        if (made) {
            context_ = made.TakeValue();
        } else {
            // Only stored here; the assertion in SetUp then reports the reason in each test.
            error_ = made.Error();
        }
    }
    static void TearDownTestSuite() { context_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(context_) << "cannot create a headless OpenGL ES 3.0 context: " << error_;
        ASSERT_TRUE(context_->MakeCurrent());
        gl::SetLogSink([this](const std::string& line) { logged_.push_back(line); });
        context_->BindDefaultFramebuffer();
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the context may be
        // null.
        if (context_) {
            EXPECT_TRUE(gl::CheckErrors("end of test"));
        }
        // The sink captured `this`, so it must be replaced before the fixture object is destroyed.
        gl::SetLogSink({});
    }

    GlContext& Context() { return *context_; }

    static inline std::unique_ptr<GlContext> context_;
    static inline std::string error_;
    std::vector<std::string> logged_;
};

// Channel-wise comparison with a tolerance, printing both colours on failure.
inline ::testing::AssertionResult ColourNear(glm::u8vec4 actual, glm::u8vec4 expected,
                                             int tolerance = 3) {
    // The tolerance is inclusive: with 3, a difference of 3 passes and 4 fails.
    for (int i = 0; i < 4; ++i) {
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance) {
            return ::testing::AssertionFailure()
                   << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                   << "," << int(actual.a) << "), expected (" << int(expected.r) << ","
                   << int(expected.g) << "," << int(expected.b) << "," << int(expected.a) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace engine::testing

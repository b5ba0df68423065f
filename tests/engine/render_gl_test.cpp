/*
 * Draws into real OpenGL ES contexts and reads pixels back to check shaders, textures, blending,
 * lighting, render targets and context handling. The fixture's DrawMesh takes a mesh and material
 * through shader lookup, upload, uniforms and draw, using clip space directly, so the expected
 * pixels can be worked out by hand. Image rows count from the top while GL rows count from the
 * bottom, and several tests depend on that difference. The context is shared by the suite, so a
 * test that changes its size must restore it.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/BuiltinShaders.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/LightSetup.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialBinder.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShaderLibrary.h"
#include "render_gl_fixture.h"

namespace engine {
namespace {

using testing::ColourNear;

constexpr glm::u8vec4 kRed{255, 0, 0, 255};
constexpr glm::u8vec4 kBlue{0, 0, 255, 255};
constexpr glm::u8vec4 kGreen{0, 255, 0, 255};

class RenderGl : public testing::HeadlessGlTest {
  protected:
    // Draws `mesh` with the built-in shader of `material`, identity view-projection.
    void DrawMesh(const Mesh& mesh, const Material& material, const glm::mat4& model,
                  const LightSetup* lights = nullptr) {
        auto program = library_.Get(material.ShaderName());
        // A failed ASSERT leaves only this helper; the calling test carries on with whatever is in
        // the framebuffer.
        ASSERT_TRUE(program) << program.Error();
        auto binder = MaterialBinder::Create();
        ASSERT_TRUE(binder) << binder.Error();
        auto gpu = GpuMesh::Upload(mesh);
        ASSERT_TRUE(gpu) << gpu.Error();
        ShaderProgram& p = *program.Value();
        // Must come before the uniforms are set, because glUniform calls act on the program in
        // use.
        p.Use();
        binder.Value().Apply(material, p);
        MaterialBinder::ApplyBlendMode(material.GetBlendMode());
        p.SetMat4("uModel", model);
        p.SetMat4("uViewProjection", glm::mat4(1.0f));
        // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
        // such as the (2, 2, 1) used below.
        p.SetMat3("uNormalMatrix", glm::mat3(glm::transpose(glm::inverse(model))));
        if (lights) lights->Apply(p);
        gpu.Value().Draw();
        ASSERT_TRUE(WASP_GL_CHECK("test draw"));
    }

    // glClear ignores the viewport and obeys the scissor box, so the scissor is what separates the
    // halves. The right part is w - w / 2 wide, which leaves no gap at an odd width. Scissor and
    // full viewport are put back for the draws that follow.
    void ClearHalves(glm::vec4 left, glm::vec4 right) {
        const int w = Context().Width(), h = Context().Height();
        glEnable(GL_SCISSOR_TEST);
        glViewport(0, 0, w / 2, h);
        glScissor(0, 0, w / 2, h);
        glClearColor(left.r, left.g, left.b, left.a);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(w / 2, 0, w - w / 2, h);
        glScissor(w / 2, 0, w - w / 2, h);
        glClearColor(right.r, right.g, right.b, right.a);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, w, h);
    }

    ShaderLibrary library_;
};

TEST_F(RenderGl, ContextIsGles3AndHeadless) {
    EXPECT_TRUE(Context().IsHeadless());
    EXPECT_EQ(Context().Width(), kSize);
    EXPECT_EQ(Context().Height(), kSize);
    // Framebuffer 0 would be a window's own; the headless context draws into an object it created.
    EXPECT_NE(Context().DefaultFramebuffer(), 0u);
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    EXPECT_NE(version.find("OpenGL ES 3"), std::string::npos) << version;
    EXPECT_NE(Context().Description().find("EGL"), std::string::npos) << Context().Description();
}

TEST_F(RenderGl, ClearsTwoHalvesAndDrawsUnlitQuad) {
    ClearHalves({1, 0, 0, 1}, {0, 0, 1, 1});
    Image before = Context().ReadPixels();
    EXPECT_TRUE(ColourNear(before.At(5, 30), kRed));
    EXPECT_TRUE(ColourNear(before.At(58, 30), kBlue));

    // Culling on with clockwise fronts: the quad must face a viewer looking along +z.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    Material green(BuiltinShaders::kUnlit);
    green.SetColor({0, 1, 0, 1});
    DrawMesh(MeshFactory::Quad(), green, glm::mat4(1.0f));
    glDisable(GL_CULL_FACE);

    // The unit quad covers the middle half of clip space: pixels 16..47.
    const Image after = Context().ReadPixels();
    EXPECT_TRUE(ColourNear(after.At(32, 32), kGreen));
    EXPECT_TRUE(ColourNear(after.At(17, 17), kGreen));
    EXPECT_TRUE(ColourNear(after.At(46, 46), kGreen));
    EXPECT_TRUE(ColourNear(after.At(5, 30), kRed));
    EXPECT_TRUE(ColourNear(after.At(58, 30), kBlue));
    // Columns 14 and 49 lie just outside the quad's 16..47 and 17 and 46 just inside, so a wrong
    // size or offset of a few pixels is noticed.
    EXPECT_TRUE(ColourNear(after.At(14, 32), kRed));
    EXPECT_TRUE(ColourNear(after.At(49, 32), kBlue));
}

TEST_F(RenderGl, TexturesKeepTheirTopAtTheTop) {
    Image picture(4, 4, kBlue);
    for (int x = 0; x < 4; ++x) {
        // Rows 0 and 1 are the top half of the picture, so red must come out at the top of the
        // frame.
        picture.Set(x, 0, kRed);
        picture.Set(x, 1, kRed);
    }
    auto texture = Texture::FromImage(picture, Texture::Filter::kNearest);
    ASSERT_TRUE(texture) << texture.Error();
    auto shared = std::make_shared<Texture>(texture.TakeValue());
    Material m(BuiltinShaders::kUnlit);
    m.SetTexture(Material::kMainTexture, shared);
    // Scaling by 2 stretches the unit quad from -0.5..0.5 to -1..1, which fills the whole target.
    DrawMesh(MeshFactory::Quad(), m, glm::scale(glm::mat4(1.0f), {2, 2, 1}));
    const Image out = Context().ReadPixels();
    EXPECT_TRUE(ColourNear(out.At(32, 4), kRed));
    EXPECT_TRUE(ColourNear(out.At(32, 60), kBlue));
}

TEST_F(RenderGl, TintShaderBlendsOverBackground) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Material tint(BuiltinShaders::kTint);
    tint.SetColor(Material::kTintColor, {1, 1, 1, 0.5f});
    DrawMesh(MeshFactory::Quad(), tint, glm::scale(glm::mat4(1.0f), {2, 2, 1}));
    // White at alpha 0.5 over black gives 0.5 * 255 = 127.5, about 128, and the result must stay
    // opaque.
    EXPECT_TRUE(ColourNear(Context().ReadPixels().At(32, 32), {128, 128, 128, 255}, 4));
}

TEST_F(RenderGl, LitQuadFollowsDirectionalLight) {
    Material lit(BuiltinShaders::kLit);
    LightSetup lights;
    lights.ambientColor = glm::vec3(0.2f);
    lights.hasDirectional = true;
    lights.directionalIntensity = 0.5f;

    // Light travelling +z hits the front of a quad that faces -z.
    lights.directionalDirection = {0, 0, 1};
    DrawMesh(MeshFactory::Quad(), lit, glm::mat4(1.0f), &lights);
    // Ambient 0.2 plus the light's 0.5 at full incidence is 0.7, and 0.7 * 255 = 178.5, about 179.
    EXPECT_TRUE(ColourNear(Context().ReadPixels().At(32, 32), {179, 179, 179, 255}, 4));

    lights.directionalDirection = {0, 0, -1};
    // Needs no clear in between: depth testing is off, so this quad simply replaces the previous
    // one. The light now reaches the back, which leaves ambient alone: 0.2 * 255 = 51.
    DrawMesh(MeshFactory::Quad(), lit, glm::mat4(1.0f), &lights);
    EXPECT_TRUE(ColourNear(Context().ReadPixels().At(32, 32), {51, 51, 51, 255}, 4));

    // A red spot just in front of the quad, aimed at it, adds red in its cone only.
    lights.hasDirectional = false;
    lights.spots.push_back({{0, 0, -0.5f}, {0, 0, 1}, 60.0f, 5.0f, {1, 0, 0}, 1.0f});
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawMesh(MeshFactory::Quad(), lit, glm::scale(glm::mat4(1.0f), {2, 2, 1}), &lights);
    const Image out = Context().ReadPixels();
    const glm::u8vec4 centre = out.At(32, 32);
    EXPECT_GT(centre.r, 150);
    // The spot is pure red, so green stays at the ambient 51 while red rises. The corner pixel
    // lies outside the cone and keeps ambient in all channels.
    EXPECT_NEAR(centre.g, 51, 4);
    EXPECT_TRUE(ColourNear(out.At(1, 1), {51, 51, 51, 255}, 4));
}

TEST_F(RenderGl, EveryBuiltinShaderBuilds) {
    for (const auto& source : BuiltinShaders::All()) {
        // Builds straight from the source text, without the library, so each failure is reported
        // under its own shader.
        auto program = ShaderProgram::Build(source.name, source.vertex, source.fragment);
        EXPECT_TRUE(program) << program.Error();
    }
    auto program = library_.Get(BuiltinShaders::kLensDistortion);
    ASSERT_TRUE(program) << program.Error();
    // Materials set these values by name. A GLSL compiler may drop a uniform that does not affect
    // the output, so this also shows that both are really used.
    EXPECT_TRUE(program.Value()->HasUniform("_k"));
    EXPECT_TRUE(program.Value()->HasUniform("_kcube"));
    EXPECT_EQ(program.Value()->UniformLocation("_nothing"), -1);
}

TEST_F(RenderGl, ShaderErrorsNameTheShaderAndStage) {
    const ShaderSource* unlit = BuiltinShaders::Find(BuiltinShaders::kUnlit);
    ASSERT_NE(unlit, nullptr);
    // Each row pairs a working stage with a faulty one, and `stage` is the word the error must
    // contain. An empty fragment source counts as a fault too. The pointers come from c_str(), so
    // the strings declared below must outlive the table.
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* stage;
    };
    const std::string brokenFragment =
        "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = nope; }\n";
    // Assigns an integer to a vec4, which GLSL does not convert.
    const std::string brokenVertex = "#version 300 es\nvoid main() { gl_Position = 1; }\n";
    const Case cases[] = {
        {unlit->vertex.c_str(), brokenFragment.c_str(), "fragment"},
        {brokenVertex.c_str(), unlit->fragment.c_str(), "vertex"},
        {unlit->vertex.c_str(), "", "fragment"},
    };
    for (const Case& c : cases) {
        auto program = ShaderProgram::Build("MyBrokenShader", c.vertex, c.fragment);
        ASSERT_FALSE(program);
        EXPECT_NE(program.Error().find("MyBrokenShader"), std::string::npos) << program.Error();
        EXPECT_NE(program.Error().find(c.stage), std::string::npos) << program.Error();
    }
    // The library reports the same and keeps the failure.
    library_.Register("Custom", brokenVertex, unlit->fragment);
    // Registering returns nothing to check here; the build error shows up when the shader is asked
    // for.
    auto fromLibrary = library_.Get("Custom");
    ASSERT_FALSE(fromLibrary);
    EXPECT_NE(fromLibrary.Error().find("Custom"), std::string::npos);
    EXPECT_FALSE(library_.Get("NoSuchShader"));
}

TEST_F(RenderGl, GlErrorsAreLoggedWithTheCallSite) {
    // No GL capability has this value, so GL records GL_INVALID_ENUM and holds it until it is
    // read. The first check reads it and logs through the fixture's sink. The second must then
    // find nothing, as must the check in TearDown.
    glEnable(0x7FFF);
    EXPECT_FALSE(gl::CheckErrors("probe step"));
    ASSERT_EQ(logged_.size(), 1u);
    EXPECT_NE(logged_[0].find("GL_INVALID_ENUM"), std::string::npos) << logged_[0];
    EXPECT_NE(logged_[0].find("probe step"), std::string::npos) << logged_[0];
    EXPECT_TRUE(WASP_GL_CHECK("clean step"));
    EXPECT_EQ(logged_.size(), 1u);
}

TEST_F(RenderGl, RenderTargetReadsBackTopRowFirst) {
    auto target = RenderTarget::Create(8, 6);
    ASSERT_TRUE(target) << target.Error();
    target.Value().Bind();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // Rows 3 to 5 from the bottom are image rows 0 to 2.
    glScissor(0, 3, 8, 3);  // GL counts rows from the bottom: this is the upper half
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    const Image img = target.Value().ReadPixels();
    ASSERT_EQ(img.Width(), 8);
    ASSERT_EQ(img.Height(), 6);
    EXPECT_TRUE(ColourNear(img.At(0, 0), kRed));
    EXPECT_TRUE(ColourNear(img.At(7, 5), kBlue));
    EXPECT_FALSE(RenderTarget::Create(0, 4));
}

// The inner block destroys the second context before the first is used again.
TEST_F(RenderGl, SecondContextComesAndGoesWithoutBreakingTheFirst) {
    {
        auto other = GlContext::CreateHeadless(16, 8);
        ASSERT_TRUE(other) << other.Error();
        EXPECT_EQ(other.Value()->Width(), 16);
        EXPECT_EQ(other.Value()->Height(), 8);
    }
    // Creating or destroying a context can change which one is current, so the first is selected
    // again before further GL calls.
    ASSERT_TRUE(Context().MakeCurrent());
    Context().BindDefaultFramebuffer();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(ColourNear(Context().ReadPixels().At(3, 3), kGreen));
}

TEST_F(RenderGl, ResizeReplacesTheOffscreenBuffer) {
    ASSERT_TRUE(Context().Resize(32, 16));
    EXPECT_EQ(Context().ReadPixels().Width(), 32);
    EXPECT_EQ(Context().ReadPixels().Height(), 16);
    EXPECT_FALSE(Context().Resize(0, 16));
    // Other tests in the suite use pixel positions for a 64 by 64 target, so the shared context
    // gets its size back.
    ASSERT_TRUE(Context().Resize(kSize, kSize));
}

// Uses a plain TEST because creation must fail before a context exists, so the fixture's one is
// not needed.
TEST(RenderGlContext, BadSizeIsAnError) {
    auto made = GlContext::CreateHeadless(0, 10);
    ASSERT_FALSE(made);
    EXPECT_NE(made.Error().find("size"), std::string::npos) << made.Error();
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The window path, on SDL's offscreen video driver so that it runs without a display.
TEST(RenderGlWindow, WindowContextClearsAndPresents) {
    // SDL reads this hint when its video system starts, so it has to be set before the window is
    // created. It is changed again ahead of the ASSERT, so that an early return cannot leave the
    // offscreen driver chosen.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    GlContext::WindowOptions options;
    options.width = 96;
    options.height = 48;
    auto window = GlContext::CreateWindow(options);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
    ASSERT_TRUE(window) << window.Error();
    GlContext& ctx = *window.Value();
    EXPECT_FALSE(ctx.IsHeadless());
    EXPECT_NE(ctx.Window(), nullptr);
    EXPECT_EQ(ctx.Width(), 96);
    EXPECT_EQ(ctx.Height(), 48);
    ctx.BindDefaultFramebuffer();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Read before Present, since the back buffer's contents are not guaranteed after a swap.
    EXPECT_TRUE(testing::ColourNear(ctx.ReadPixels().At(10, 10), {0, 255, 0, 255}));
    ctx.Present();
    EXPECT_TRUE(WASP_GL_CHECK("window test"));
}

TEST(RenderGlWindow, BadWindowSizeIsAnError) {
    GlContext::WindowOptions options;
    // Only the width is invalid; the height keeps its default.
    options.width = 0;
    EXPECT_FALSE(GlContext::CreateWindow(options));
}

}  // namespace
}  // namespace engine

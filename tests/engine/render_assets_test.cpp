/*
 * Loads materials, meshes, textures and whole scenes through the runtime's asset store and checks
 * both the objects that come back and the lines that were logged. The tests write small JSON or
 * image files below the fixture's asset root and load them by relative path; the last one instead
 * points the store at a real directory named by an environment variable. Error counts are exact,
 * so a test clears the log wherever an earlier case has already added lines. Where UseGl is
 * called, it comes before the loads, so that shaders are built as well as parsed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"
#include "engine/render/Light.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "render_scene_fixture.h"

namespace engine {
namespace {

TEST_F(RenderScene, MaterialFileGivesShaderBlendAndProperties) {
    Image px(2, 1, {255, 0, 0, 255});
    // The first write fails when the textures directory does not exist yet. The right-hand side
    // then creates it, and the comma operator makes the second write's result the one that is
    // asserted.
    ASSERT_TRUE(PngWriter::Write(AssetsDir() + "/textures/dot.png", px) ||
                (std::filesystem::create_directories(AssetsDir() + "/textures"),
                 PngWriter::Write(AssetsDir() + "/textures/dot.png", px)));
    WriteAsset("materials/glow.json", R"({"shader": "tint", "blend": "additive",
        "colors": {"_TintColor": [1, 0.5, 0.25]}, "floats": {"_k": 0.55},
        "textures": {"_MainTex": "textures/dot.png"}})");
    auto m = rt().Assets().Load<Material>("materials/glow.json");
    ASSERT_TRUE(m);
    // The file says "tint" in lower case, yet the material reports "Tint", so the loader maps the
    // file's spelling to the shader's own name.
    EXPECT_EQ(m->ShaderName(), "Tint");
    EXPECT_EQ(m->GetBlendMode(), Material::BlendMode::kAdditive);
    // The file gives three numbers; the missing alpha is filled in as 1.
    EXPECT_EQ(m->GetColor("_TintColor"), glm::vec4(1, 0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(m->GetFloat("_k"), 0.55f);
    auto tex = m->GetTexture("_MainTex");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->Width(), 2);  // size known even without a GPU
    EXPECT_EQ(rt().Assets().Load<Material>("materials/glow.json"), m);  // shared
}

TEST_F(RenderScene, BadAssetsLogOneLineNamingTheAsset) {
    WriteAsset("materials/broken.json", "{\"shader\": \"unlit\", ");
    WriteAsset("materials/badblend.json", R"({"blend": "sideways"})");
    WriteAsset("materials/badcolour.json", R"({"colors": {"_Color": "red"}})");
    WriteAsset("materials/notex.json", R"({"textures": {"_MainTex": "textures/none.png"}})");
    WriteAsset("materials/noshader.json", R"({"shader": "sparkle"})");
    WriteAsset("textures/garbage.png", "not a png");
    // One row per faulty file. `loads` says whether a material still comes back: a missing texture
    // is logged but tolerated, while the other faults give null. `named` is the text the log must
    // contain, which for an unknown shader is the shader's name and for a missing texture the
    // texture's path.
    struct Case {
        const char* path;
        bool loads;
        const char* named;  // the asset the line names
    } cases[] = {
        {"materials/missing.json", false, "materials/missing.json"},
        {"materials/broken.json", false, "materials/broken.json"},
        {"materials/badblend.json", false, "materials/badblend.json"},
        {"materials/badcolour.json", false, "materials/badcolour.json"},
        {"materials/noshader.json", false, "sparkle"},
        {"materials/notex.json", true, "textures/none.png"},
    };
    for (const Case& c : cases) {
        // Cleared per case, so that the count of 1 belongs to this file alone.
        log_->Clear();
        EXPECT_EQ(rt().Assets().Load<Material>(c.path) != nullptr, c.loads) << c.path;
        EXPECT_EQ(log_->Count(LogLevel::Error), 1u) << c.path;
        EXPECT_TRUE(log_->Contains(c.named)) << c.path;
    }
    // Cleared once for two failing loads, hence the count of 2. The later request for broken.json,
    // which already failed in the loop, must leave that count unchanged.
    log_->Clear();
    EXPECT_FALSE(rt().Assets().Load<Texture>("textures/garbage.png"));
    EXPECT_FALSE(rt().Assets().Load<Mesh>("mesh:teapot"));
    EXPECT_EQ(log_->Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log_->Contains("textures/garbage.png"));
    EXPECT_TRUE(log_->Contains("mesh:teapot"));
    // Asked again, a failed asset stays quiet.
    EXPECT_FALSE(rt().Assets().Load<Material>("materials/broken.json"));
    EXPECT_EQ(log_->Count(LogLevel::Error), 2u);
}

TEST_F(RenderScene, MeshFilesLoadAndBadOnesSayWhy) {
    // The winding agrees with the normals: the edges (0,1,0) and (1,0,0) have the cross product
    // (0,0,-1).
    WriteAsset("meshes/tri.json", R"({"positions": [[0,0,0],[0,1,0],[1,0,0]],
        "normals": [[0,0,-1],[0,0,-1],[0,0,-1]], "uvs": [[0,0],[0,1],[1,0]], "indices": [0,1,2]})");
    // Three positions allow indices 0 to 2, so 7 is out of range.
    WriteAsset("meshes/badindex.json",
               R"({"positions": [[0,0,0],[0,1,0],[1,0,0]], "indices": [0,1,7]})");
    // The position has two numbers where three are needed.
    WriteAsset("meshes/short.json", R"({"positions": [[0,0]], "indices": []})");
    auto tri = rt().Assets().Load<Mesh>("meshes/tri.json");
    ASSERT_TRUE(tri);
    EXPECT_EQ(tri->TriangleCount(), 1u);
    EXPECT_EQ(rt().Assets().Load<Mesh>("mesh:capsule")->name, "mesh:capsule");
    EXPECT_EQ(log_->Count(LogLevel::Error), 0u);
    // The last path is never written, so it stands for a missing file.
    for (const char* bad : {"meshes/badindex.json", "meshes/short.json", "meshes/none.json"}) {
        log_->Clear();
        EXPECT_FALSE(rt().Assets().Load<Mesh>(bad));
        EXPECT_EQ(log_->Count(LogLevel::Error), 1u) << bad;
        EXPECT_TRUE(log_->Contains(bad));
    }
}

TEST_F(RenderScene, SceneFileBuildsCameraMeshAndLight) {
    WriteAsset("materials/red.json", R"({"shader": "unlit", "colors": {"_Color": [1, 0, 0, 1]}})");
    // The values depend on each other: cullingMask 8 is 1 << 3, which admits layer 3, the layer of
    // Box, and entry 3 of layerCullDistances is 12, beyond the box at z = 5. Changing one of them
    // without the others can make the final draw count 0.
    auto doc = nlohmann::json::parse(R"({"objects": [
      {"id": 1, "name": "Cam", "components": [{"type": "Camera", "fields": {
         "viewportRect": [0.5, 0, 0.5, 1], "clearMode": 0, "backgroundColor": [0, 0, 1, 1],
         "depth": 2, "cullingMask": 8, "fieldOfViewDegrees": 40,
         "layerCullDistances": [0, 0, 0, 12], "layerCullSpherical": true}}]},
      {"id": 2, "name": "Box", "layer": 3, "transform": {"position": [0, 0, 5]}, "components": [
         {"type": "MeshFilter", "fields": {"mesh": {"asset": "mesh:sphere"}}},
         {"type": "MeshRenderer", "fields": {"material": {"asset": "materials/red.json"}}}]},
      {"id": 3, "name": "Lamp", "components": [{"type": "Light", "fields": {
         "type": 1, "intensity": 2.5, "spotAngleDegrees": 45}}]},
      {"id": 4, "name": "Lighting", "components": [{"type": "SceneRenderSettings", "fields": {
         "ambientSkyColor": [0.5, 0.25, 0]}}]}]})");
    ASSERT_TRUE(SceneLoader::Instantiate(rt(), doc, "inline")) << log_->Lines().size();
    auto* cam = rt().FindObjectOfType<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->viewportRect, glm::vec4(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(cam->clearMode, CameraClear::kSolidColor);
    EXPECT_FLOAT_EQ(cam->fieldOfViewDegrees, 40);
    EXPECT_EQ(cam->cullingMask.value, 8u);
    EXPECT_FLOAT_EQ(cam->layerCullDistances[3], 12);
    EXPECT_TRUE(cam->layerCullSpherical);
    auto* light = rt().FindObjectOfType<Light>();
    ASSERT_TRUE(light);
    // The file stores enums as numbers: type 1 arrives as kSpot, as clearMode 0 arrives as
    // kSolidColor above.
    EXPECT_EQ(light->type, LightType::kSpot);
    EXPECT_FLOAT_EQ(light->intensity, 2.5f);
    EXPECT_EQ(rt().Get<RenderSettings>().ambientSkyColor, glm::vec4(0.5f, 0.25f, 0, 1));
    auto* r = rt().FindObjectOfType<MeshRenderer>();
    ASSERT_TRUE(r && r->GetSharedMaterial());
    EXPECT_EQ(r->GetSharedMaterial()->GetColor(), kRed);
    auto* filter = r->GetComponent<MeshFilter>();
    ASSERT_TRUE(filter && filter->GetMesh());
    EXPECT_EQ(filter->GetMesh()->name, "mesh:sphere");
    // The frame statistics are filled by rendering, so a step must run before LastFrame is read.
    rt().Step();
    ASSERT_EQ(Render().LastFrame().cameras.size(), 1u);
    EXPECT_EQ(Render().LastFrame().cameras[0].drawn.size(), 1u);
}

TEST_F(RenderScene, ShaderThatDoesNotBuildNamesTheMaterialAndTheRestDraws) {
    // Called before the material is loaded, because the build failure is expected to be logged by
    // the load itself, before a frame has run.
    UseGl(32, 32);
    WriteAsset("shaders/bad.vert", "#version 300 es\nvoid main() { gl_Position = vec4(0); }\n");
    WriteAsset("shaders/bad.frag", "#version 300 es\nthis is not glsl\n");
    WriteAsset("materials/bad.json", R"({"shader": "shaders/bad"})");
    AddCamera("Cam", kFull, CameraClear::kSolidColor, kBlue);
    MeshRenderer& bad = AddBox("Bad", {-2, 0, 5}, {2, 2, 2}, nullptr);
    bad.SetSharedMaterial(rt().Assets().Load<Material>("materials/bad.json"));
    AddBox("Good", {2, 0, 5}, {2, 2, 2}, Unlit(kRed));
    EXPECT_EQ(log_->Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log_->Contains("materials/bad.json"));
    EXPECT_TRUE(log_->Contains("shaders/bad"));

    // A material made in code with the same shader fails once at draw time, not every frame.
    auto inCode = std::make_shared<Material>("shaders/bad");
    // A material made in code has no asset path, so this name is what the log line can be
    // recognised by.
    inCode->SetName("inline");
    bad.SetSharedMaterial(inCode);
    log_->Clear();
    // Three frames with one error line show that the failed build is remembered rather than tried
    // and reported again.
    rt().RunFrames(3);
    EXPECT_EQ(log_->Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log_->Contains("inline"));
    Image frame = Render().ReadFrame();
    // The frame is 32 pixels wide with its centre at 16. Good, at x = +2, shows at column 24,
    // while column 8, where Bad would be, keeps the blue background.
    EXPECT_TRUE(testing::ColourNear(frame.At(24, 16), {255, 0, 0, 255}));
    EXPECT_TRUE(testing::ColourNear(frame.At(8, 16), {0, 0, 255, 255}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(RenderScene, ShippedMaterialsLoadAndBuild) {
    const char* shipped = std::getenv("WASP_ASSETS");
    if (!shipped) GTEST_SKIP() << "WASP_ASSETS is not set (ctest sets it)";
    UseGl(8, 8);
    rt().Assets().SetRoot(shipped);
    const std::filesystem::path root(shipped);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "materials")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        // The store takes paths relative to its root with forward slashes, so
        // root/materials/a.json becomes "materials/a.json".
        std::string path = std::filesystem::relative(entry.path(), root).generic_string();
        EXPECT_TRUE(rt().Assets().Load<Material>(path)) << path;
    }
    EXPECT_EQ(log_->Count(LogLevel::Error), 0u);
    auto particle = rt().Assets().Load<Material>("materials/particle_additive.json");
    ASSERT_TRUE(particle);
    // A material loads even when its texture is missing, so the texture needs a check of its own.
    ASSERT_TRUE(particle->GetTexture("_MainTex"));
    EXPECT_TRUE(particle->GetTexture("_MainTex")->Valid());
}

}  // namespace
}  // namespace engine

/*
 * Pins down how a material stores named properties and what a caller gets for a name that was not
 * set. Values are kept per name and kind, getters fall back to a default instead of failing, and
 * copying a material splits its state from the source. The blend mode starts from the shader's
 * name and can then be overridden on one material.
 */
#include <gtest/gtest.h>

#include "engine/render/BuiltinShaders.h"
#include "engine/render/Material.h"

namespace engine {
namespace {

TEST(RenderMaterial, MissingPropertiesReadDefaults) {
    const Material m(BuiltinShaders::kUnlit);
    // A colour that was not set reads as white, while a plain vector reads as zero, so the choice
    // of getter matters for a missing name.
    EXPECT_EQ(m.GetColor(), glm::vec4(1.0f));
    EXPECT_EQ(m.GetColor(Material::kTintColor), glm::vec4(1.0f));
    EXPECT_EQ(m.GetFloat("_k"), 0.0f);
    EXPECT_EQ(m.GetVector("_Center"), glm::vec4(0.0f));
    EXPECT_EQ(m.GetTexture(Material::kMainTexture), nullptr);
    // The getters above must not have added the property they were asked for.
    EXPECT_FALSE(m.HasProperty(Material::kColor));
}

TEST(RenderMaterial, SetAndGetByName) {
    Material m(BuiltinShaders::kLensDistortion);
    m.SetFloat("_k", 0.55f);
    m.SetFloat("_kcube", 0.25f);
    m.SetColor(Material::kTintColor, {1, 1, 1, 0.5f});
    // Without a name the colour goes to kColor, which is read back by name below; the tint set
    // just before stays as it was.
    m.SetColor({0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_FLOAT_EQ(m.GetFloat("_k"), 0.55f);
    EXPECT_FLOAT_EQ(m.GetFloat("_kcube"), 0.25f);
    EXPECT_EQ(m.GetColor(Material::kTintColor), glm::vec4(1, 1, 1, 0.5f));
    EXPECT_EQ(m.GetColor(Material::kColor), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(m.HasProperty("_k"));
    EXPECT_TRUE(m.HasProperty(Material::kTintColor));
    // Names are case-sensitive.
    EXPECT_FALSE(m.HasProperty("_K"));
    // A float and a colour do not stand in for each other.
    EXPECT_FALSE(m.HasColor("_k"));
    // The name exists, but as a float of 0.55, so the colour getter still answers with its white
    // default.
    EXPECT_EQ(m.GetColor("_k"), glm::vec4(1.0f));
}

TEST(RenderMaterial, CopyIsIndependent) {
    Material shared(BuiltinShaders::kUnlit);
    shared.SetColor({1, 0, 0, 1});
    shared.SetFloat("_k", 1.0f);
    Material instance = shared;
    instance.SetColor({0, 1, 0, 1});
    instance.SetFloat("_k", 2.0f);
    instance.SetBlendMode(Material::BlendMode::kAdditive);
    EXPECT_EQ(shared.GetColor(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(shared.GetFloat("_k"), 1.0f);
    // The blend mode is part of the copied state: setting it on the instance leaves the source
    // opaque.
    EXPECT_EQ(shared.GetBlendMode(), Material::BlendMode::kOpaque);
    EXPECT_EQ(instance.GetColor(), glm::vec4(0, 1, 0, 1));
}

TEST(RenderMaterial, BlendModeFollowsShader) {
    EXPECT_EQ(Material(BuiltinShaders::kUnlit).GetBlendMode(), Material::BlendMode::kOpaque);
    EXPECT_EQ(Material(BuiltinShaders::kLit).GetBlendMode(), Material::BlendMode::kOpaque);
    EXPECT_EQ(Material(BuiltinShaders::kTransparent).GetBlendMode(), Material::BlendMode::kAlpha);
    EXPECT_EQ(Material(BuiltinShaders::kTint).GetBlendMode(), Material::BlendMode::kAlpha);
    EXPECT_EQ(Material(BuiltinShaders::kUi).GetBlendMode(), Material::BlendMode::kAlpha);
}

TEST(RenderMaterial, NullTextureRemovesProperty) {
    Material m;
    // Null is accepted and stores no entry, so HasProperty does not report a texture that cannot
    // be drawn.
    m.SetTexture(Material::kMainTexture, nullptr);
    EXPECT_FALSE(m.HasProperty(Material::kMainTexture));
}

}  // namespace
}  // namespace engine

/*
 * Builds small scenes in code and turns them into pictures that tests can read pixel by pixel. A
 * test calls UseGl first, adds cameras and boxes, then calls Frame, which steps the runtime and
 * reads back the result. The helpers return references to the live components, so a test can
 * change them between frames and compare the pictures.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "render_gl_fixture.h"
#include "tests/engine/EngineFixture.h"

// A fresh runtime whose render system draws headless (or stays null), with helpers that put
// cameras and boxes into the scene from code.
class RenderScene : public EngineFixture {
  protected:
    engine::RenderSystem& Render() { return rt().Get<engine::RenderSystem>(); }

    void UseGl(int width, int height) {
        auto status = Render().UseHeadless(width, height);
        // ASSERT returns only from this helper, which must therefore be void; the calling test
        // carries on after a failure.
        ASSERT_TRUE(status) << "cannot create a headless OpenGL ES 3.0 context: " << status.Error();
    }

    // Looks along +z from `position`.
    engine::Camera& AddCamera(const std::string& name, glm::vec4 rect, engine::CameraClear clear,
                              glm::vec4 colour, float depth = 0.0f,
                              engine::Vec3 position = engine::Vec3(0.0f)) {
        engine::SceneObject& o = rt().CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& c = o.AddComponent<engine::Camera>();
        // Fractions of the screen as x, y, width, height: {0.5, 0, 0.5, 1} on a 64 x 32 screen
        // covers pixels 32, 0, 32, 32.
        c.viewportRect = rect;
        c.clearMode = clear;
        c.backgroundColor = colour;
        // Cameras with a lower depth draw first, so a higher one lies on top.
        c.depth = depth;
        return c;
    }

    static std::shared_ptr<engine::Material> Unlit(glm::vec4 colour) {
        // Each call makes a new material; to share one, pass the same pointer to several boxes.
        auto m = std::make_shared<engine::Material>("Unlit");
        m->SetColor(colour);
        return m;
    }

    engine::MeshRenderer& AddBox(const std::string& name, engine::Vec3 position, engine::Vec3 scale,
                                 std::shared_ptr<engine::Material> material, int layer = 0) {
        engine::SceneObject& o = rt().CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(position);
        // The mesh is one unit a side, so the scale is the box's size.
        o.GetTransform().SetLocalScale(scale);
        o.AddComponent<engine::MeshFilter>().SetMesh(box_);
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.SetSharedMaterial(std::move(material));
        return r;
    }

    // Seen from above: a lit floor and a box hanging over it, the sun slanting along +z.
    struct ShadowScene {
        engine::Camera& camera;
        engine::MeshRenderer& box;
        engine::Light& sun;
    };
    ShadowScene AddShadowScene() {
        engine::Camera& cam = AddCamera("Cam", {0, 0, 1, 1}, engine::CameraClear::kSolidColor,
                                        {0, 0, 0, 1}, 0.0f, {0, 8, 0});
        // Pitches the view from +z to straight down, from 8 units up.
        cam.GetTransform().SetEulerAngles({90, 0, 0});
        auto lit = std::make_shared<engine::Material>("Lit");
        AddBox("Floor", {0, 0, 0}, {10, 0.1f, 10}, lit);
        engine::MeshRenderer& box = AddBox("Box", {0, 2, 0}, {1, 1, 1}, lit);
        engine::SceneObject& sun = rt().CreateObject("Sun");
        // Slants the light 60 degrees below the horizon, so the shadow of a point 2 units up falls
        // 2 / tan 60, about 1.15, further along +z.
        sun.GetTransform().SetEulerAngles({60, 0, 0});
        return {cam, box, sun.AddComponent<engine::Light>()};
    }

    engine::Image Frame() {
        // Step must come first: it draws the frame that ReadFrame returns, with the changes made
        // since the last call.
        rt().Step();
        return Render().ReadFrame();
    }

    // One mesh serves every box in a test; const keeps one user from altering it for the others.
    std::shared_ptr<const engine::Mesh> box_ =
        std::make_shared<engine::Mesh>(engine::MeshFactory::Box());
};

inline constexpr glm::vec4 kRed{1, 0, 0, 1};
inline constexpr glm::vec4 kGreen{0, 1, 0, 1};
inline constexpr glm::vec4 kBlue{0, 0, 1, 1};
// A viewport rectangle, not a colour, though its numbers equal kBlue's: origin 0, 0 and full width
// and height.
inline constexpr glm::vec4 kFull{0, 0, 1, 1};

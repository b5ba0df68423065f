/*
 * Loads glTF models through scene files and clip files and checks the objects, meshes, animation
 * curves and pixels that come out. Most tests place a model with a small scene document built in
 * memory and then look up its nodes by path below the placed object. Parts inside a model file are
 * addressed with a suffix after "#", such as a named animation. The failure tests expect a null
 * result, a log line naming the file or object and the fault, and nothing left behind in the
 * scene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/AssetStore.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/TypeBuilder.h"
#include "engine/model/SkinnedMeshRenderer.h"
#include "engine/render/MeshFilter.h"
#include "render_scene_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The fixture models (made by tools/assetgen/fixtures.py) copied into the test's assets.
class ModelImport : public RenderScene {
  protected:
    void SetUp() override {
        RenderScene::SetUp();
        fs::create_directories(AssetsDir() + "/models");
        for (const char* f : {"textured.gltf", "skinned.gltf"})
            fs::copy_file(fs::path(WASP_ENGINE_FIXTURES) / "models" / f,
                          fs::path(AssetsDir()) / "models" / f);
    }
    std::string LogText() const {
        std::string all;
        for (const auto& l : log_->Lines()) all += l.text + "\n";
        return all;
    }
    SceneObject* Place(const std::string& name, const std::string& model) {
        // The brace depth decides the JSON shape: a list of pairs that start with a string becomes
        // an object, and the extra level around it makes the array of one object that "objects"
        // needs.
        nlohmann::json doc = {{"objects", {{{"id", 1}, {"name", name}, {"model", model}}}}};
        return SceneLoader::Instantiate(rt(), doc, "scenes/test.json");
    }
};

TEST_F(ModelImport, TexturedMeshKeepsItsHierarchyUvsAndPictureFacingTheViewer) {
    UseGl(40, 40);
    SceneObject* root = Place("Holder", "models/textured.gltf");
    ASSERT_TRUE(root) << LogText();
    // Paths start below the placed object, so the file's nodes hang under "Holder" and its own
    // name is not part of the path.
    SceneObject* card = root->Find("Stand/Card");
    ASSERT_TRUE(card);
    // Node transforms nest, with x mirrored into the engine's left-handed space.
    EXPECT_NEAR(card->GetTransform().Position().x, -1.0f, 1e-5f);
    EXPECT_NEAR(card->GetTransform().Position().y, 0.5f, 1e-5f);
    auto* filter = card->GetComponent<MeshFilter>();
    ASSERT_TRUE(filter && filter->GetMesh());
    // One uv and one normal per vertex, or the arrays could not be indexed together.
    EXPECT_EQ(filter->GetMesh()->uvs.size(), filter->GetMesh()->positions.size());
    EXPECT_EQ(filter->GetMesh()->normals.size(), filter->GetMesh()->positions.size());

    SceneObject* badge = root->Find("Stand/Badge");
    ASSERT_TRUE(badge && badge->GetComponent<MeshFilter>());
    // The file's vertex colours arrive as floats from 0 to 1, here opaque cyan on all vertices.
    for (const glm::vec4& c : badge->GetComponent<MeshFilter>()->GetMesh()->colors)
        EXPECT_EQ(c, glm::vec4(0, 1, 1, 1));

    // Seen from the model's front (+z in the file), red sits top left and white bottom right.
    auto& cam =
        AddCamera("Eye", kFull, CameraClear::kSolidColor, {0, 0, 0, 1}, 0, Vec3(-1.0f, 0.5f, 1.2f));
    // The half turn about y makes the camera look back from z = 1.2 at the card's front. Import
    // mirrors x alone, so the front still faces +z.
    cam.GetTransform().SetRotation(glm::angleAxis(glm::pi<float>(), Vec3(0, 1, 0)));
    Image frame = Frame();

    auto at = [&](int x, int y) {
        // Four bytes per pixel, rows one after another: (25, 14) in a frame 40 wide starts at (14
        // x 40 + 25) x 4 = 2340.
        const uint8_t* p = &frame.Pixels()[(static_cast<size_t>(y) * frame.Width() + x) * 4];
        return glm::ivec3(p[0], p[1], p[2]);
    };
    // Rows of a read frame run top to bottom.
    EXPECT_EQ(at(14, 14), glm::ivec3(255, 0, 0));
    // 14 and 25 lie on either side of the middle at 20, far enough from the seams that each sample
    // falls inside one colour of the picture.
    EXPECT_EQ(at(25, 14), glm::ivec3(0, 255, 0));
    EXPECT_EQ(at(14, 25), glm::ivec3(0, 0, 255));
    EXPECT_EQ(at(25, 25), glm::ivec3(255, 255, 255));
}

TEST_F(ModelImport, SkinnedModelPlaysItsAnimationAsAClipAndBendsTheMesh) {
    SceneObject* root = Place("Guest", "models/skinned.gltf");
    ASSERT_TRUE(root) << LogText();
    auto* skinned = root->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_TRUE(skinned);
    ASSERT_EQ(skinned->bones.size(), 2u);
    // The order of the bones matters because vertices refer to them by index; they point to the
    // very objects found by path in the hierarchy.
    EXPECT_EQ(skinned->bones[1].Get(), root->Find("Rig/Shoulder/Elbow"));

    auto clip = rt().Assets().Load<AnimationClip>("models/skinned.gltf#anim/wave");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->Length(), 1.0f);
    // Curve paths are relative to the placed object, which lets the clip play on a component added
    // to that object.
    for (const ClipCurve& c : clip->Curves())
        EXPECT_TRUE(c.path == "Rig/Shoulder" || c.path == "Rig/Shoulder/Elbow") << c.path;

    // Bind pose: the arm's tip at (0, 2, 0).
    auto tip = [&] {
        const Mesh& posed = skinned->Pose();
        // Finds the highest vertex. Heights within 1e-4 count as equal and the larger x wins,
        // which picks one definite corner when a whole face is level. The very low start lets the
        // first vertex replace it.
        Vec3 best(0, -1e9f, 0);
        for (const Vec3& p : posed.positions)
            if (p.y > best.y + 1e-4f || (std::abs(p.y - best.y) < 1e-4f && p.x > best.x)) best = p;
        return best;
    };
    EXPECT_NEAR(tip().y, 2.0f, 1e-4f);
    // Culling sees the posed mesh.
    EXPECT_NEAR(skinned->WorldBounds().max.y, 2.0f, 1e-3f);

    auto& player = root->AddComponent<ClipPlayer>();
    player.AddClip(clip, "wave");
    ASSERT_TRUE(player.Play("wave"));
    // The checks that follow expect the final pose, so the player has to leave the last values in
    // place once the clip has ended.
    for (int i = 0; i < 10; ++i) rt().Step();  // past its one second
    // Shoulder moved 2 along the file's +x (the engine's -x); the elbow turned a quarter about
    // z, so the upper part now lies flat, reaching away from the shoulder's side.
    const Vec3 t = tip();
    EXPECT_NEAR(t.y, 1.1f, 1e-3f);  // the box's top face, 0.1 above the elbow's line
    // The shoulder is at x = -2 and the part above the elbow is 1 long, now pointing to +x, so its
    // far end is at -1. That end is what the larger-x rule in tip picks on the level top face.
    EXPECT_NEAR(t.x, -2.0f + 1.0f, 1e-3f);
    // The bounds shrink from 2 to 1.1 with the pose, so they cannot come from the bind pose.
    EXPECT_NEAR(skinned->WorldBounds().max.y, 1.1f, 1e-3f);
}

TEST_F(ModelImport, CueClipIncludesAModelsCurvesBelowAPathAndKeepsItsOwnTiming) {
    WriteAsset("clips/dance.json", R"({"length": 3, "events": [{"time": 0.5, "method": "Hop"}],
        "include": [{"clip": "models/skinned.gltf#anim/wave", "path": "Body/Guest"}]})");
    auto clip = rt().Assets().Load<AnimationClip>("clips/dance.json");
    ASSERT_TRUE(clip) << LogText();
    // The included animation lasts 1 second, but the including clip's own length of 3 stands.
    EXPECT_FLOAT_EQ(clip->Length(), 3.0f);
    EXPECT_EQ(clip->Events().size(), 1u);
    ASSERT_EQ(clip->Curves().size(), 2u);
    // A result of 0 from rfind with start 0 means the path begins with this text. The include's
    // path is put in front of the model's own path, joined by a slash.
    EXPECT_EQ(clip->Curves()[0].path.rfind("Body/Guest/Rig/Shoulder", 0), 0u);
}

TEST_F(ModelImport, CueClipCanLeaveAJointOfTheModelToSomethingElse) {
    WriteAsset("clips/wave_free_elbow.json", R"({"length": 1, "include": [
        {"clip": "models/skinned.gltf#anim/wave", "path": "Body", "without": ["Rig/Shoulder/Elbow"]}]})");
    auto clip = rt().Assets().Load<AnimationClip>("clips/wave_free_elbow.json");
    ASSERT_TRUE(clip) << LogText();
    // An empty list would pass the loop below without checking anything.
    ASSERT_FALSE(clip->Curves().empty());
    // "without" takes paths as the model knows them, before "Body" is put in front. Leaving out
    // the elbow keeps its parent's curve.
    for (const ClipCurve& c : clip->Curves()) EXPECT_EQ(c.path, "Body/Rig/Shoulder");
    WriteAsset(
        "clips/bad_without.json",
        R"({"length": 1, "include": [{"clip": "models/skinned.gltf#anim/wave", "without": "Rig"}]})");
    // A "without" of the wrong type refuses the whole clip; ignoring it would let the curves move
    // a joint meant to be left alone.
    EXPECT_FALSE(rt().Assets().Load<AnimationClip>("clips/bad_without.json"));
    EXPECT_NE(LogText().find("\"without\" must be an array of paths"), std::string::npos)
        << LogText();
}

// A component the scene puts on one of a model's objects.
class Pointer : public Component {
  public:
    // The name given here is the one scene files use under "fields".
    static void Describe(TypeBuilder<Pointer>& t) { t.Field("target", &Pointer::target); }
    Ref<Transform> target;
};

TEST_F(ModelImport, SceneAddsComponentsToAModelsObjectsThatNameTheScenesObjects) {
    // The type has to be registered before a scene that names it is loaded, or the name is unknown
    // like 'Nope' below.
    rt().Types().Register<Pointer>("Pointer");
    auto place = [&](const nlohmann::json& parts) {
        // Object 2 comes after the one that refers to it, so the reference can be resolved only
        // once both exist.
        nlohmann::json doc = {{"objects",
                               {{{"id", 1},
                                 {"name", "Guest"},
                                 {"model", "models/skinned.gltf"},
                                 {"modelParts", parts}},
                                {{"id", 2}, {"name", "Wasp"}}}}};
        return SceneLoader::Instantiate(rt(), doc, "scenes/test.json");
    };
    SceneObject* guest = place(nlohmann::json::parse(
        R"([{"path": "Rig/Shoulder/Elbow",
             "components": [{"type": "Pointer", "fields": {"target": {"object": 2}}}]}])"));
    ASSERT_TRUE(guest) << LogText();
    auto* pointer = guest->Find("Rig/Shoulder/Elbow")->GetComponent<Pointer>();
    ASSERT_TRUE(pointer);
    ASSERT_TRUE(pointer->target);
    // The scene names an object by id, while the field holds a Transform, so the loader has to
    // pick that object's transform.
    EXPECT_EQ(&pointer->target->Owner(), rt().FindObject("Wasp"));

    struct Case {
        const char* parts;
        const char* fault;
    } cases[] = {
        {R"([{"path": "Rig/Knee", "components": []}])",
         "model part 0: the model has no object 'Rig/Knee'"},
        {R"([{"path": "Rig", "components": [{"type": "Nope"}]}])", "unknown component type 'Nope'"},
        {R"([{"path": "Rig", "components": [{"type": "Pointer", "fields": {"aim": 1}}]}])",
         "field 'aim'"},
        {R"({"path": "Rig"})", "\"modelParts\" must be an array"},
    };
    for (const Case& c : cases) {
        log_->Clear();
        // The guest placed above still has its Pointer, so the count is compared with the one
        // before the attempt and not with zero.
        const size_t before = rt().FindObjectsOfType<Pointer>().size();
        EXPECT_FALSE(place(nlohmann::json::parse(c.parts))) << c.parts;
        ASSERT_FALSE(log_->Lines().empty()) << c.parts;
        const std::string& line = log_->Lines().front().text;
        EXPECT_NE(line.find("scenes/test.json: object 1 'Guest': "), std::string::npos) << line;
        EXPECT_NE(line.find(c.fault), std::string::npos) << line;
        // In the 'aim' case the component type is valid and only its field is wrong, so a Pointer
        // made on the way must be gone again.
        EXPECT_EQ(rt().FindObjectsOfType<Pointer>().size(), before) << c.parts;
    }
}

TEST_F(ModelImport, BrokenFilesAreRefusedWithOneLineNamingFileAndFault) {
    // Reads the whole file into a string; the empty braces stand for the end iterator. The lambda
    // runs at once, and its stream is closed when it returns.
    const std::string good = [&] {
        std::ifstream in(AssetsDir() + "/models/textured.gltf");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Parses a fresh copy for each change, so one case's fault cannot carry over into the next.
    auto edited = [&](auto change) {
        nlohmann::json j = nlohmann::json::parse(good);
        change(j);
        return j.dump();
    };
    // The faults sit at different stages: half a file is not valid JSON, index 99 names no
    // accessor, the buffer path leaves the assets folder, node 1 gets its ancestor 0 as a child,
    // and a count of 100000 runs beyond the buffer's data.
    struct Case {
        const char* file;
        std::string text;
        const char* fault;
    } cases[] = {
        {"models/cut.gltf", good.substr(0, good.size() / 2), "models/cut.gltf: "},
        {"models/badindex.gltf",
         edited([](auto& j) { j["meshes"][0]["primitives"][0]["indices"] = 99; }), "accessor"},
        {"models/outside.gltf",
         edited([](auto& j) { j["buffers"][0]["uri"] = "../../secret.bin"; }), "secret.bin"},
        {"models/loop.gltf", edited([](auto& j) { j["nodes"][1]["children"] = {0}; }),
         "own ancestor"},
        {"models/shortview.gltf", edited([](auto& j) { j["accessors"][0]["count"] = 100000; }),
         "past the end"},
    };
    // The file really exists outside the assets, so its refusal cannot be put down to a missing
    // file. The temporary stream closes at the end of the statement, which writes the text out.
    std::ofstream(root_ / "secret.bin") << "outside";
    for (const Case& c : cases) {
        log_->Clear();
        WriteAsset(c.file, c.text);
        EXPECT_FALSE(Place("Holder", c.file)) << c.file;
        const std::string text = LogText();
        // The asset's line names the file and what is wrong with it.
        ASSERT_FALSE(log_->Lines().empty()) << c.file;
        // Only the first line is checked for the file and its fault; the scene loader may add
        // lines of its own after it.
        const std::string& first = log_->Lines().front().text;
        EXPECT_NE(first.find(std::string(c.file) + ": "), std::string::npos) << first;
        EXPECT_NE(first.find(c.fault), std::string::npos) << c.file << ": " << text;
        // A refused model must not stay in the asset store either, where a later load could find a
        // half-built template.
        EXPECT_FALSE(rt().Assets().Find<Template>(std::string(c.file) + "#scene")) << c.file;
    }
    EXPECT_FALSE(rt().FindObject("Holder"));  // nothing of a refused file stays in the scene
}

}  // namespace
}  // namespace engine

/*
 * Builds scenes and templates from JSON text and checks the live objects that come out. The
 * fixture registers the Probe component, writes two scene files and a build list, then has the
 * scene manager read that list, so a test can load by name or by index. Probe is both the data
 * target and the recorder: its described fields receive values from the file, and its plain
 * counters show which hooks and calls ran. Failure cases compare object counts and log lines
 * before and after, since a refused load must leave the running scene as it was.
 */
#include <fstream>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeBuilder.h"

using namespace engine;

namespace {

// Only the names given in Describe can be used from JSON fields, FindField, Call or SendMessage.
// The other members, such as createdWithSpeed and goes, are plain records for the tests to read.
class Probe : public Component {
  public:
    static void Describe(TypeBuilder<Probe>& t) {
        t.Field("speed", &Probe::speed);
        t.Field("count", &Probe::count);
        t.Field("label", &Probe::label);
        t.Field("offset", &Probe::offset);
        t.Field("target", &Probe::target);
        t.Field("buddy", &Probe::buddy);
        t.Field("list", &Probe::list);
        t.Field("mask", &Probe::mask);
        t.Method("Go", &Probe::Go);
        t.Method("SetSpeed", &Probe::SetSpeed);
    }
    // Copies speed at the moment of the hook. With scene "a" the copy is 2.5 only if the file's
    // value was stored first; a hook that ran too early would copy the default 1.
    void OnCreated() override { createdWithSpeed = speed; }
    void OnUpdate() override {
        ++updates;
        lastScene = GetRuntime().Scenes().ActiveSceneName();
    }
    void Go() { ++goes; }
    void SetSpeed(float s) { speed = s; }
    float speed = 1;
    int count = 0;
    std::string label;
    Vec3 offset{0};
    Ref<SceneObject> target;
    Ref<Probe> buddy;
    std::vector<Ref<SceneObject>> list;
    LayerMask mask;
    // Starts at -1, which is neither the default speed nor the one in the file, so a created hook
    // that never ran also shows up.
    float createdWithSpeed = -1;
    int updates = 0, goes = 0;
    std::string lastScene;
};

// Rig refers to object 2 before that object appears in the list, so references must resolve
// whatever the file order. Child carries a Probe with no fields, which keeps its defaults, and
// Hidden is inactive, giving three probes of which two are active.
const char* kSceneA = R"({"objects": [
  {"id": 1, "name": "Rig", "transform": {"position": [1, 2, 3], "euler": [0, 90, 0]},
   "components": [{"type": "Probe", "fields": {"speed": 2.5, "count": 3, "label": "hi",
      "offset": [1, 0, 0], "target": {"object": 2}, "buddy": {"component": 2, "type": "Probe"},
      "list": [{"object": 2}, null], "mask": [0, 5]}}]},
  {"id": 2, "name": "Child", "parent": 1, "layer": 5,
   "components": [{"type": "Probe"}]},
  {"id": 3, "name": "Hidden", "active": false, "components": [{"type": "Probe"}]}
]})";

// "Other" does not occur in the first scene, so finding it proves that this file was loaded.
const char* kSceneB =
    R"({"objects": [{"id": 1, "name": "Other", "components": [{"type": "Probe"}]}]})";

class SceneTest : public CoreFixture {
  protected:
    // The order matters: the base fixture comes first, the component type must be known before a
    // scene names it, and the files must exist before they are loaded.
    void SetUp() override {
        CoreFixture::SetUp();
        rt().Types().Register<Probe>("Probe");
        WriteAsset("scenes/a.json", kSceneA);
        WriteAsset("scenes/b.json", kSceneB);
        // A bare path takes its scene name from the file name without folder or extension, giving
        // "a" at index 0. The object form sets its own name, so b.json is known as "Bee" at index
        // 1.
        WriteAsset("build.json",
                   R"({"scenes": ["scenes/a.json", {"name": "Bee", "path": "scenes/b.json"}]})");
        const engine::Status built = rt().Scenes().LoadBuildList();
        ASSERT_TRUE(built) << built.Error();
    }
};

TEST_F(SceneTest, LoadsObjectsFieldsAndReferences) {
    ASSERT_TRUE(rt().Scenes().LoadSceneNow("a"));
    EXPECT_EQ(rt().Scenes().ActiveSceneBuildIndex(), 0);
    SceneObject* rig = rt().FindObject("Rig");
    ASSERT_NE(rig, nullptr);
    Probe* p = rig->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->createdWithSpeed, 2.5f) << "fields are set before the created hook";
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->offset, Vec3(1, 0, 0));
    SceneObject* child = rig->Find("Child");
    ASSERT_NE(child, nullptr);
    // The reference must lead to the very object that the hierarchy search finds, not to a second
    // one built from the same data.
    EXPECT_EQ(p->target.Get(), child);
    EXPECT_EQ(p->buddy.Get(), child->GetComponent<Probe>());
    ASSERT_EQ(p->list.size(), 2u);
    EXPECT_EQ(p->list[0].Get(), child);
    // A null entry in the file keeps its place in the list as an empty reference, so the size is
    // still 2.
    EXPECT_FALSE(p->list[1]);
    // The file lists layer numbers, not a ready-made mask: [0, 5] becomes 1 + 32 = 33.
    EXPECT_EQ(p->mask.value, (1u << 0) | (1u << 5));
    EXPECT_EQ(child->Layer(), 5);
    EXPECT_NEAR(rig->GetTransform().LocalEulerAngles().y, 90.0f, 1e-3f);
    // Searches pass over inactive objects unless the caller asks for them with true, hence two
    // probes by default and three with Hidden included.
    EXPECT_EQ(rt().FindObject("Hidden"), nullptr);
    EXPECT_NE(rt().FindObjectOfType<Probe>(true), nullptr);
    EXPECT_EQ(rt().FindObjectsOfType<Probe>().size(), 2u);
    EXPECT_EQ(rt().FindObjectsOfType<Probe>(true).size(), 3u);
}

TEST_F(SceneTest, FieldsAndOperationsByName) {
    ASSERT_TRUE(rt().Scenes().LoadSceneNow("a"));
    Probe* p = rt().FindObject("Rig")->GetComponent<Probe>();
    const FieldInfo* speed = p->Type()->FindField("speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(std::get<float>(speed->get(*p)), 2.5f);
    EXPECT_TRUE(speed->set(*p, FieldValue(4.0f)));
    EXPECT_EQ(p->speed, 4.0f);
    // A value of the wrong kind is refused through the return value; nothing is thrown.
    EXPECT_FALSE(speed->set(*p, FieldValue(std::string("x"))));
    // The integer 7 is converted to the method's float parameter, while the text below cannot be,
    // so that call returns false and logs why.
    EXPECT_TRUE(p->Call("SetSpeed", 7));
    EXPECT_EQ(p->speed, 7.0f);
    EXPECT_FALSE(p->Call("SetSpeed", "fast"));
    EXPECT_TRUE(log_->Contains("cannot pass"));
    p->Owner().SendMessage("Go");
    EXPECT_EQ(p->goes, 1);
}

TEST_F(SceneTest, DeferredLoadFinishesTheFrameInTheOldScene) {
    ASSERT_TRUE(rt().Scenes().LoadSceneNow(0));
    SceneObject& keeper = rt().CreateObject("Keeper");
    // Without this the keeper would go with the old scene, as Rig does.
    keeper.SetSurvivesLoads();
    SceneObject* rig = rt().FindObject("Rig");
    // Raw pointers to Rig and its probe dangle once the old scene is gone. This reference turns
    // false instead, so it can be tested after the load.
    Ref<SceneObject> oldRig(rig);
    Probe* p = rig->GetComponent<Probe>();
    rt().Step();
    int updatesBefore = p->updates;
    std::string seenInFrame;
    int updatesInFrame = 0;
    // The render phase comes after the updates of the same frame, so the hook sees whether the old
    // scene still got its update. It tests oldRig first because the hook stays registered after
    // Rig is destroyed.
    rt().AddFrameHook(FramePhase::Render, [&] {
        if (oldRig) {
            seenInFrame = rt().Scenes().ActiveSceneName();
            updatesInFrame = oldRig->GetComponent<Probe>()->updates;
        }
    });
    rt().Scenes().LoadScene("Bee");
    EXPECT_EQ(rt().Scenes().ActiveSceneName(), "a") << "the load waits for the end of the frame";
    rt().Step();
    EXPECT_EQ(seenInFrame, "a") << "the rest of the frame runs in the old scene";
    // Exactly one more update: the frame in which the load was requested is neither cut short nor
    // run twice.
    EXPECT_EQ(updatesInFrame, updatesBefore + 1);
    EXPECT_FALSE(oldRig);
    EXPECT_EQ(rt().Scenes().ActiveSceneName(), "Bee");
    EXPECT_EQ(rt().Scenes().ActiveSceneBuildIndex(), 1);
    EXPECT_NE(rt().FindObject("Keeper"), nullptr);
    EXPECT_NE(rt().FindObject("Other"), nullptr);
}

TEST_F(SceneTest, UnknownSceneChangesNothing) {
    ASSERT_TRUE(rt().Scenes().LoadSceneNow(0));
    rt().Scenes().LoadScene("Nowhere");
    // The build list has only indexes 0 and 1. This call and the unknown name above each log one
    // error, which makes the two counted below.
    rt().Scenes().LoadScene(7);
    rt().Step();
    EXPECT_EQ(rt().Scenes().ActiveSceneName(), "a");
    EXPECT_NE(rt().FindObject("Rig"), nullptr);
    EXPECT_EQ(log_->Count(LogLevel::Error), 2u);
}

TEST_F(SceneTest, BadDataLoadsNothingAndNamesTheField) {
    ASSERT_TRUE(rt().Scenes().LoadSceneNow(0));
    // Each text replaces b.json in turn, and expect is a part of the message that must be logged.
    // The cases run from unreadable JSON through bad fields, types, parents, ids and references to
    // a wrong top-level shape.
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"{not json", "malformed JSON"},
        {R"({"objects": [{"id": 1, "components": [{"type": "Probe", "fields": {"sped": 1}}]}]})",
         "field 'sped'"},
        {R"({"objects": [{"id": 4, "name": "X", "components": [{"type": "Probe", "fields": {"speed": "fast"}}]}]})",
         "object 4 'X': component Probe: field 'speed': expected a number"},
        {R"({"objects": [{"id": 1, "components": [{"type": "Nope"}]}]})",
         "unknown component type 'Nope'"},
        {R"({"objects": [{"id": 1, "parent": 9}]})", "parent 9 is not in this file"},
        {R"({"objects": [{"id": 1}, {"id": 1}]})", "used twice"},
        {R"({"objects": [{"id": 1, "components": [{"type": "Probe", "fields": {"target": {"object": 3}}}]}]})",
         "no object with id 3"},
        {R"([1, 2])", "\"objects\" array"},
    };
    size_t objects = rt().ObjectCount();
    for (const Case& c : cases) {
        // Clearing the log for each case lets the check for exactly one error catch both a silent
        // failure and a second report of the same one.
        log_->Clear();
        WriteAsset("scenes/b.json", c.text);
        EXPECT_FALSE(rt().Scenes().LoadSceneNow("Bee")) << c.text;
        // This has to be an assertion that stops the test, because the messages below index the
        // first log line.
        ASSERT_EQ(log_->Count(LogLevel::Error), 1u) << c.text;
        EXPECT_TRUE(log_->Contains(c.expect)) << log_->Lines()[0].text;
        EXPECT_TRUE(log_->Contains("scenes/b.json")) << log_->Lines()[0].text;
        // Objects made before the fault was found must be gone again, and scene "a" must not have
        // been unloaded to make room.
        EXPECT_EQ(rt().ObjectCount(), objects) << c.text;
        EXPECT_EQ(rt().Scenes().ActiveSceneName(), "a");
    }
    // Running on shows that no failed load was left pending to replace the scene at the end of a
    // later frame.
    rt().RunFrames(2);
    EXPECT_NE(rt().FindObject("Rig"), nullptr);
}

TEST_F(SceneTest, TemplatesAndTextResources) {
    WriteAsset("resources/Kit/Thing.json",
               R"({"objects": [{"id": 1, "name": "Thing", "components": [{"type": "Probe"}]},
                               {"id": 2, "name": "Part", "parent": 1}]})");
    WriteAsset("resources/Localization/English.txt", "key=value\n");
    SceneObject& holder = rt().CreateObject("holder");
    // Resource paths leave out the "resources" folder and the extension: "Kit/Thing" finds
    // Thing.json here, and LoadText finds English.txt in the same way. The second argument becomes
    // the parent of the template's top object.
    SceneObject* made = rt().GetResources().Instantiate("Kit/Thing", &holder.GetTransform());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "Thing");
    EXPECT_EQ(made->GetTransform().Parent(), &holder.GetTransform());
    EXPECT_NE(made->Find("Part"), nullptr);
    EXPECT_EQ(rt().GetResources().Instantiate("Kit/Missing"), nullptr);
    // A path that climbs out of the resource folder gives null just like a missing template.
    // Neither is logged as an error, as the last check shows.
    EXPECT_EQ(rt().GetResources().Load("../../etc/passwd"), nullptr);
    EXPECT_EQ(rt().GetResources().LoadText("Localization/English"), "key=value\n");
    EXPECT_FALSE(rt().GetResources().LoadText("Localization/Klingon").has_value());
    EXPECT_EQ(log_->Count(LogLevel::Error), 0u);
}

TEST_F(SceneTest, ABadTemplateLeavesNothingBehind) {
    // A parent listed before its children, the last child bad: the whole subtree goes.
    WriteAsset("resources/Kit/Broken.json",
               R"({"objects": [{"id": 1, "name": "Top"},
                               {"id": 2, "name": "Middle", "parent": 1},
                               {"id": 3, "name": "Leaf", "parent": 2,
                                "components": [{"type": "NoSuchType"}]}]})");
    // The count also catches leftovers that a search by name would miss, such as an object left
    // inactive.
    const size_t before = rt().ObjectCount();
    EXPECT_EQ(rt().GetResources().Instantiate("Kit/Broken"), nullptr);
    EXPECT_EQ(rt().ObjectCount(), before);
    EXPECT_EQ(rt().FindObject("Middle"), nullptr);
    EXPECT_TRUE(log_->Contains("unknown component type 'NoSuchType'"));
}

}  // namespace

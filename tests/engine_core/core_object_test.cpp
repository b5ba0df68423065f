/*
 * Checks object and component lifetime, references, transforms, quit hooks, rotation math, type
 * names and the swap of an object's transform. The CoreFixture tests build small scenes in a fresh
 * runtime, while the MathTest ones need no runtime. Destroy only marks its target and the next
 * Step carries it out, so the lifetime tests look at references after that Step, and one also
 * before it.
 */
#include <cmath>

#include "CoreFixture.h"
#include "engine/core/Application.h"
#include "engine/core/InterfaceRef.h"
#include "engine/core/Math.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeBuilder.h"

using namespace engine;

namespace {

class Marker : public Component {
  public:
    int quits = 0;
    void OnApplicationQuit() override { ++quits; }
};

::testing::AssertionResult Near(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    if (glm::length(a - b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST_F(CoreFixture, RefReadsEmptyOnceTheTargetIsDestroyed) {
    SceneObject& o = rt().CreateObject("o");
    Marker& m = o.AddComponent<Marker>();
    Ref<SceneObject> ro(o);
    Ref<Marker> rm(m);
    // Converted from another reference, not made from the object, to check that a base-typed copy
    // goes empty as well.
    Ref<Component> rc = rm;
    rt().Destroy(o);
    EXPECT_TRUE(ro) << "destruction is deferred to the end of the frame";
    EXPECT_EQ(o.GetComponent<Marker>(), nullptr) << "but it reads as going";
    rt().Step();
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rm);
    EXPECT_FALSE(rc);
    EXPECT_EQ(rm.Get(), nullptr);
}

// An interface held as a second base, so the pointer differs from the component's.
class Counter {
  public:
    virtual ~Counter() = default;
    virtual int Count() const = 0;
};
class CountingMarker : public Marker, public Counter {
  public:
    int Count() const override { return 7; }
};

TEST_F(CoreFixture, InterfaceRefGivesTheInterfaceUntilTheComponentIsGone) {
    SceneObject& o = rt().CreateObject("o");
    CountingMarker& m = o.AddComponent<CountingMarker>();
    // Counter knows nothing of components, so the reference has to follow the component's life
    // while it hands out the Counter pointer.
    InterfaceRef<Counter> counter(&m);
    ASSERT_TRUE(counter);
    // The cast shifts the address to the Counter base, so a reference that kept the plain
    // component address would fail here.
    EXPECT_EQ(counter.Get(), static_cast<Counter*>(&m));
    EXPECT_EQ(counter->Count(), 7);
    EXPECT_FALSE(InterfaceRef<Counter>(nullptr));
    rt().Destroy(m);
    rt().Step();
    EXPECT_FALSE(counter);
    EXPECT_EQ(counter.Get(), nullptr);
}

TEST_F(CoreFixture, DestroyingAComponentLeavesTheObject) {
    SceneObject& o = rt().CreateObject("o");
    Marker& m = o.AddComponent<Marker>();
    Ref<Marker> rm(m);
    rt().Destroy(m);
    // This request is refused with a log message, so the one component left after the Step is the
    // transform.
    rt().Destroy(o.GetTransform());
    rt().Step();
    EXPECT_FALSE(rm);
    EXPECT_EQ(o.Components().size(), 1u);
    EXPECT_TRUE(log_->Contains("transform cannot be removed"));
}

TEST_F(CoreFixture, ReparentingKeepsWorldPoseAndFindsChildrenByPath) {
    SceneObject& a = rt().CreateObject("A");
    a.GetTransform().SetLocalPosition({1, 2, 3});
    a.GetTransform().SetLocalEulerAngles({0, 90, 0});
    a.GetTransform().SetLocalScale({2, 2, 2});
    SceneObject& arrow = rt().CreateObject("Arrow", &a.GetTransform());
    // Parent and child share a name, so Find has to walk the path one segment at a time to reach
    // the inner one.
    SceneObject& tip = rt().CreateObject("Arrow", &arrow.GetTransform());
    // The turned and scaled offset (2, 0, 0) is added to A's position (1, 2, 3), which gives (3,
    // 2, 3).
    tip.GetTransform().SetLocalPosition({0, 0, 1});
    // (0,0,1) scaled by 2 and turned 90 degrees about y lands on +x.
    EXPECT_TRUE(Near(tip.GetTransform().Position(), {3, 2, 3}));
    EXPECT_EQ(a.Find("Arrow/Arrow"), &tip);
    EXPECT_EQ(a.Find("Arrow/Nope"), nullptr);

    SceneObject& b = rt().CreateObject("B");
    b.GetTransform().SetLocalPosition({-5, 0, 0});
    Vec3 before = tip.GetTransform().Position();
    Quat rotBefore = tip.GetTransform().Rotation();
    // With true the world pose is kept and the local values are worked out anew. B has no scale of
    // its own, so the tip must take over the factor 2 it had from A.
    tip.GetTransform().SetParent(&b.GetTransform(), true);
    EXPECT_TRUE(Near(tip.GetTransform().Position(), before));
    EXPECT_LT(Math::Angle(tip.GetTransform().Rotation(), rotBefore), 0.01f);
    EXPECT_TRUE(Near(tip.GetTransform().LossyScale(), {2, 2, 2}));
    // With false the local values stay as they are, and without a parent they are the world values
    // too.
    tip.GetTransform().SetParent(nullptr, false);
    EXPECT_TRUE(Near(tip.GetTransform().Position(), tip.GetTransform().LocalPosition()));
    // No cycles.
    a.GetTransform().SetParent(&arrow.GetTransform());
    // Arrow is a child of A, so the request is refused and A stays a root.
    EXPECT_EQ(a.GetTransform().Parent(), nullptr);
}

TEST_F(CoreFixture, SiblingOrderAndDirections) {
    SceneObject& p = rt().CreateObject("p");
    SceneObject& c1 = rt().CreateObject("c1", &p.GetTransform());
    SceneObject& c2 = rt().CreateObject("c2", &p.GetTransform());
    // c2 moves from index 1 to 0 and pushes c1 from 0 to 1.
    c2.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(p.GetTransform().GetChild(0), &c2.GetTransform());
    EXPECT_EQ(c1.GetTransform().GetSiblingIndex(), 1);
    p.GetTransform().SetLocalEulerAngles({0, 90, 0});
    EXPECT_TRUE(Near(p.GetTransform().TransformDirection({0, 0, 1}), {1, 0, 0}));
    EXPECT_TRUE(Near(p.GetTransform().Forward(), {1, 0, 0}));
    // The target lies straight along +y from the origin, where an up hint of +y would be parallel
    // to the view, so +z is given. The parent is turned by 90 degrees, so the directions only
    // match if they are worked out in world space.
    c1.GetTransform().LookAt(Vec3(0, 10, 0), Vec3(0, 0, 1));
    EXPECT_TRUE(Near(c1.GetTransform().Forward(), {0, 1, 0}));
    EXPECT_TRUE(Near(c1.GetTransform().Up(), {0, 0, 1}))
        << "up stays as close to the hint as it can";
}

TEST_F(CoreFixture, QuitRunsQuitHooksOnce) {
    Marker& a = rt().CreateObject("a").AddComponent<Marker>();
    SceneObject& off = rt().CreateObject("off");
    off.SetActive(false);
    // An inactive object still gets its quit hook.
    Marker& b = off.AddComponent<Marker>();
    rt().App().Quit();
    // The second call must not run the hooks again, so both counts stay at 1.
    rt().App().Quit();
    EXPECT_EQ(a.quits, 1);
    EXPECT_EQ(b.quits, 1);
    EXPECT_TRUE(rt().App().QuitRequested());
}

// Different angles can describe the same rotation, such as (180, 0, 0) and (0, 180, 180), so the
// round trip compares rotations and not the angles themselves.
TEST(MathTest, EulerRoundTrips) {
    const Vec3 cases[] = {{0, 0, 0},     {10, 20, 30},    {359, 1, 180}, {80, 270, 45},
                          {300, 45, 10}, {45, 359.5f, 0}, {0, 180, 0},   {89.9f, 10, 0}};
    for (const Vec3& e : cases) {
        Quat q = Math::FromEuler(e);
        Vec3 back = Math::ToEuler(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        EXPECT_LT(Math::Angle(Math::FromEuler(back), q), 0.05f) << e.x << "," << e.y << "," << e.z;
    }
    // Negative angles read back in [0, 360).
    Vec3 back = Math::ToEuler(Math::FromEuler({-10, -20, -30}));
    EXPECT_NEAR(back.x, 350, 1e-3);
    EXPECT_NEAR(back.y, 340, 1e-3);
    EXPECT_NEAR(back.z, 330, 1e-3);
    // The order is z, then x, then y: q = qy * qx * qz.
    Quat order = Math::FromEuler({90, 90, 0});
    // The x turn takes +z to -y and the y turn leaves it there. In the opposite order the y turn
    // would take +z to +x, and the x turn would leave that.
    EXPECT_TRUE(Near(order * Vec3(0, 0, 1), {0, -1, 0}));
    // The z turn takes +x to +y, which the y turn does not move; with y first the result would be
    // -z.
    EXPECT_TRUE(Near(Math::FromEuler({0, 90, 90}) * Vec3(1, 0, 0), {0, 1, 0}));
}

TEST(MathTest, SlerpFromZeroQuaternionIsValidAndClamped) {
    // A quaternion of length zero cannot be normalised without dividing by zero, so each result is
    // checked to be finite and of unit length.
    Quat zero(0, 0, 0, 0);
    Quat target = Math::FromEuler({0, 90, 0});
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) {
        Quat q = Math::Slerp(zero, target, t);
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                    std::isfinite(q.w));
        EXPECT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1.0f, 1e-5f);
    }
    // A t of 2 is clamped to 1 and stops at the 90 degree target instead of going on to 180; a t
    // of 0.5 gives 45.
    EXPECT_LT(Math::Angle(Math::Slerp(Math::Identity(), target, 2.0f), target), 0.01f);
    EXPECT_LT(Math::Angle(Math::Slerp(Math::Identity(), target, 0.5f), Math::FromEuler({0, 45, 0})),
              0.01f);
    // Clamped to 1, this gives 10 where an open formula would give 15.
    EXPECT_FLOAT_EQ(Math::Lerp(0.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(Math::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
}

}  // namespace

namespace {

TEST_F(CoreFixture, TypeNamesAndLookupByName) {
    rt().Types().Register<Marker>("Marker");
    SceneObject& o = rt().CreateObject("o");
    Marker& m = o.AddComponent<Marker>();
    // Build the view first, then use it: a view of a temporary would read freed memory here.
    const std::string_view name = m.TypeName();
    const std::string_view plain = Component().TypeName();
    EXPECT_EQ(name, "Marker");
    EXPECT_EQ(plain, "Component");
    EXPECT_EQ(o.GetComponent("Marker"), &m);
    EXPECT_EQ(o.GetComponent("Missing"), nullptr);
}

}  // namespace

namespace {

// A transform that counts its first run, and a component that swaps it in when created (as
// canvas elements do with their rectangle transforms).
class CountingTransform : public Transform {
  public:
    void OnFirstRun() override { ++firstRuns; }
    int firstRuns = 0;
};
class SwapsTransform : public Component {
  public:
    // The swap happens on creation, before the first run, and the address is kept so the test can
    // compare it with the owner's transform.
    void OnCreated() override { swapped = &Owner().UseTransform<CountingTransform>(); }
    CountingTransform* swapped = nullptr;
};

TEST_F(CoreFixture, ATransformSwappedWhileQueuedTakesOverItsFirstRun) {
    // Both types are registered before the load because the scene file names its component by the
    // text "SwapsTransform".
    rt().Types().Register<CountingTransform>("CountingTransform");
    rt().Types().Register<SwapsTransform>("SwapsTransform");
    WriteAsset(
        "scenes/swap.json",
        R"({"objects": [{"id": 1, "name": "Panel", "components": [{"type": "SwapsTransform"}]}]})");
    rt().Scenes().SetBuildList({{"swap", "scenes/swap.json"}});
    ASSERT_TRUE(rt().Scenes().LoadSceneNow(0));
    auto* swapper = rt().FindObjectOfType<SwapsTransform>();
    ASSERT_TRUE(swapper && swapper->swapped);
    // The first frame is enough for the first run; the second would show a repeat. A count of 1
    // means the run was neither lost with the old transform nor given twice.
    rt().RunFrames(2);
    EXPECT_EQ(swapper->swapped->firstRuns, 1);
    EXPECT_EQ(&swapper->Owner().GetTransform(), swapper->swapped);
}

}  // namespace

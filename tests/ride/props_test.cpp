/*
 * Exercises the ride's props on small scenes written inline as JSON: a carried candy, a confetti
 * dance, rows of particles and a flying cup. A test loads its scene or creates objects, triggers a
 * component directly or by method name through Call, and reads back transforms, clip players or
 * particle buffers. Clip players are added with GivePlayer before the calls that need them. Where
 * an object has to be gone, the test steps the runtime after destroying or releasing it.
 */
#include <vector>

#include "RideFixture.h"
#include "engine/core/Math.h"
#include "engine/particles/ParticleSystem.h"
#include "ride/CatchObjectScript.h"
#include "ride/Nuts_Physics.h"
#include "ride/ParticleController.h"
#include "ride/konfetiController.h"

using engine::Vec3;

namespace {

class PropsTest : public RideFixture {};

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The candy hangs under a tilted table of scale 2, so its local and world poses differ: local
// (0.5, 0.25, 0) is already an offset of (1, 0.5, 0) before the tilt. Mixing up the two spaces
// would therefore show.
const char* kCarry = R"({"objects": [
  {"id": 1, "name": "Wasp", "transform": {"position": [1, 2, 3], "euler": [0, 40, 0]},
   "components": [{"type": "CatchObjectScript", "fields": {"target": {"object": 3}}}]},
  {"id": 2, "name": "Table", "transform": {"position": [-2, 1, 4], "euler": [0, 0, 30],
                                            "scale": [2, 2, 2]}},
  {"id": 3, "name": "Candy", "parent": 2, "transform": {"position": [0.5, 0.25, 0]}}]})";

TEST_F(PropsTest, CatchKeepsTheWorldPoseAndTheCandyMovesWithTheCarrier) {
    Load(kCarry);
    auto& carrier = Get<ride::CatchObjectScript>("Wasp");
    auto& candy = Find("Candy").GetTransform();
    // The world pose is copied before the catch, since reparenting rewrites the local one.
    const Vec3 pos = candy.Position();
    const engine::Quat rot = candy.Rotation();
    carrier.Call("Catch");
    ASSERT_TRUE(carrier.bag);
    EXPECT_EQ(carrier.targetOldParent.Get(), &Find("Table").GetTransform());
    // The candy is not hung on the wasp directly: Catch puts a holder between them, and the old
    // parent is remembered for Throw.
    EXPECT_EQ(candy.Parent(), &carrier.bag->GetTransform());
    EXPECT_EQ(carrier.bag->GetTransform().Parent(), &Find("Wasp").GetTransform());
    ExpectNear(candy.Position(), pos);
    EXPECT_LT(engine::Math::Angle(candy.Rotation(), rot), 1e-2f);

    // The wasp is turned about y only, so a move straight up is the same in its own space and in
    // the world: the candy must rise by exactly 5.
    Find("Wasp").GetTransform().Translate(Vec3(0, 5, 0), true);
    ExpectNear(candy.Position(), pos + Vec3(0, 5, 0));
    carrier.Call("Throw");
    EXPECT_EQ(candy.Parent(), &Find("Table").GetTransform());
    ExpectNear(candy.Position(), pos + Vec3(0, 5, 0));  // stays where the carrier left it
    // The holder is looked up only after a step, by which time its removal has taken effect.
    rt().Step();
    EXPECT_EQ(rt().FindObject("bag"), nullptr) << "the holder is gone";
}

TEST_F(PropsTest, CatchThenThrowWithoutMovingPutsItBackAsItWas) {
    Load(kCarry);
    auto& carrier = Get<ride::CatchObjectScript>("Wasp");
    auto& candy = Find("Candy").GetTransform();
    const Vec3 local = candy.LocalPosition();
    carrier.Catch();
    carrier.Throw();
    // Comparing local positions shows that going to world space and back through the scaled,
    // tilted parent loses nothing.
    ExpectNear(candy.LocalPosition(), local);
    EXPECT_EQ(candy.Parent(), &Find("Table").GetTransform());
}

TEST_F(PropsTest, ConfettiDanceOncePerArming) {
    Load(R"({"objects": [{"id": 1, "name": "Guy", "components": [
      {"type": "konfetiController", "fields": {"konfetiObj": {"object": 2}}}]},
      {"id": 2, "name": "Konfeti", "active": false}]})");
    auto& guy = Get<ride::konfetiController>("Guy");
    auto& player = GivePlayer(Find("Guy"), {"guy_dance", "guy_dance_konfeti"}, 2.0f);
    player.Play("guy_dance");
    guy.Call("MakeKonfeti");
    EXPECT_FALSE(player.IsPlaying("guy_dance_konfeti")) << "not armed";

    // One arming is good for one dance. The first call uses up the flag and the second finds it
    // false, so two clips play: guy_dance and a single guy_dance_konfeti.
    ride::konfetiController::Shared(rt()).canKonfeti = true;
    guy.Call("MakeKonfeti");
    guy.Call("MakeKonfeti");
    EXPECT_EQ(player.PlayingCount(), 2) << "one confetti dance alongside the dance";
    EXPECT_TRUE(player.IsPlaying("guy_dance"));
    EXPECT_FALSE(ride::konfetiController::Shared(rt()).canKonfeti);

    guy.Call("OnKonfeti");
    EXPECT_TRUE(Find("Konfeti").ActiveSelf());
    guy.Call("OffKonfeti");
    EXPECT_FALSE(Find("Konfeti").ActiveSelf());
    guy.Call("DanceAgain");
    // The dance is queued behind what is playing and does not cut it off.
    EXPECT_EQ(player.QueuedCount(), 1u);
}

// One row to place and where it should land. The expected x is (older + i - count / 2) * dist with
// whole-number division: for count 4, older 1 and dist 2 the first is (1 + 0 - 2) * 2 = -2 and the
// last (1 + 3 - 2) * 2 = 4. An even count therefore sits off centre.
struct RowCase {
    int count;
    int older;  // live particles before the burst
    float dist;
    std::vector<float> xs;  // positions of the new particles, in buffer order
};

TEST_F(PropsTest, ParticleRowPositions) {
    const RowCase cases[] = {
        {3, 0, 1.0f, {-1, 0, 1}},       {4, 0, 1.0f, {-2, -1, 0, 1}},
        {3, 0, 0.5f, {-0.5f, 0, 0.5f}}, {3, 2, 1.0f, {1, 2, 3}},  // shifted by the two older ones
        {4, 1, 2.0f, {-2, 0, 2, 4}},
    };
    for (const RowCase& c : cases) {
        // Packs the case into one number for the failure text: 32 is a row of 3 after 2 older
        // particles.
        SCOPED_TRACE(c.count * 10 + c.older);
        engine::SceneObject& o = rt().CreateObject("Emo");
        auto& ps = o.AddComponent<engine::ParticleSystem>();
        // The system must not emit by itself, or the buffer would hold more than the older
        // particles and the burst.
        ps.playOnStart = false;
        ps.Stop();
        auto& ctl = o.AddComponent<ride::ParticleController>();
        ctl.dist = c.dist;
        ps.Emit(c.older);
        std::vector<engine::Particle> before;
        ps.GetParticles(before);
        ctl.SetParticlePosition(&ps, c.count);
        std::vector<engine::Particle> after;
        // SetParticlePosition emits the burst itself: the buffer grows by count, with the new
        // particles after the old.
        ASSERT_EQ(ps.GetParticles(after), c.older + c.count);
        for (int i = 0; i < c.older; ++i) EXPECT_EQ(after[i].position, before[i].position);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(after[c.older + i].position, Vec3(c.xs[i], 0, 0)) << i;
        // Each case gets a fresh object, so particles of one row cannot count as older ones in the
        // next.
        rt().Destroy(o);
        rt().Step();
    }
}

TEST_F(PropsTest, CupFliesWithItsCandyAndNothingWithoutACup) {
    Load(R"({"objects": [
      {"id": 1, "name": "Nuts", "components": [{"type": "Nuts_Physics",
         "fields": {"cup": {"object": 2}, "candy": {"object": 3}}}]},
      {"id": 2, "name": "Cup"}, {"id": 3, "name": "CupCandy"},
      {"id": 4, "name": "NoCup", "components": [{"type": "Nuts_Physics",
         "fields": {"candy": {"object": 3}}}]}]})");
    auto& cup = GivePlayer(Find("Cup"), {"CupFly", "idle"});
    auto& candy = GivePlayer(Find("CupCandy"), {"CupCandyFly", "idle"});
    // Both components point at the same candy, so the one without a cup has to go first;
    // afterwards the candy would be playing anyway.
    Get<ride::Nuts_Physics>("NoCup").Call("Init_CupFly");
    EXPECT_FALSE(candy.IsPlaying());
    cup.Play("idle");
    Get<ride::Nuts_Physics>("Nuts").Call("Init_CupFly");
    EXPECT_TRUE(cup.IsPlaying("CupFly"));
    EXPECT_TRUE(cup.IsPlaying("idle")) << "alongside";
    EXPECT_TRUE(candy.IsPlaying("CupCandyFly"));
    // Call returning true shows that the component answers to the name; no effect is checked here.
    EXPECT_TRUE(Get<ride::Nuts_Physics>("Nuts").Call("InitNuts"));
    EXPECT_TRUE(Get<ride::Nuts_Physics>("Nuts").Call("Init_Fall"));
}

}  // namespace

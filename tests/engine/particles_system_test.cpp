/*
 * Exercises the particle system through its public fields and calls: emission, the buffer round
 * trip, ageing, motion, simulation space, colour and loading from scene data. Most tests start
 * from an emitter that is silent and gives no speed, change the fields under test, emit, and
 * advance the runtime. A default frame lasts 1/8 s, and the expected counts, ages and colours are
 * worked out from that. Fields such as lifetime must be set before Emit, since particles take
 * their values when they are born.
 */
#include <vector>

#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleWorld.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;

namespace {

class ParticlesTest : public EngineFixture {
  protected:
    // Rate and speed are zeroed so that counts and positions depend on what the test itself emits;
    // tests that need either set it again afterwards.
    ParticleSystem& MakeSystem(const Vec3& at = Vec3(0)) {
        SceneObject& o = rt().CreateObject("Emitter");
        o.GetTransform().SetPosition(at);
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.emissionRate = 0;
        ps.startSpeed = 0;
        return ps;
    }
};

TEST_F(ParticlesTest, EmitAddsToTheEndUpToTheMaximum) {
    ParticleSystem& ps = MakeSystem();
    ps.maxParticles = 5;
    ps.startSize = 0.5f;
    ps.lifetime = 2;
    ps.Emit(3);
    EXPECT_EQ(ps.ParticleCount(), 3);
    // Two of these four fit, as 3 + 4 would pass the maximum of 5. The negative count further down
    // must leave the buffer alone.
    ps.Emit(4);
    EXPECT_EQ(ps.ParticleCount(), 5);
    ps.Emit(-2);
    EXPECT_EQ(ps.ParticleCount(), 5);
    std::vector<Particle> buffer;
    EXPECT_EQ(ps.GetParticles(buffer), 5);
    EXPECT_FLOAT_EQ(buffer[0].size, 0.5f);
    EXPECT_FLOAT_EQ(buffer[0].lifetime, 2.0f);
    ps.Clear();
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(ParticlesTest, BufferWrittenBackKeepsPositionsAndNewestAtTheEnd) {
    // Line up a fresh burst behind one older particle, as the ride's emotion row does.
    ParticleSystem& ps = MakeSystem();
    ps.Emit(1);
    ps.Emit(3);
    std::vector<Particle> buffer;
    int n = ps.GetParticles(buffer);
    ASSERT_EQ(n, 4);
    // New particles sit at the end, so indices 3, 2 and 1 are the burst and get x = 2, 1 and 0.
    // Index 0, the older particle, is not touched.
    for (int i = n - 1; i >= n - 3; --i) buffer[i].position = Vec3(-1.0f + i, 0, 0);
    ps.SetParticles(buffer, n);
    std::vector<Particle> back;
    ps.GetParticles(back);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[1].position, Vec3(0, 0, 0));
    EXPECT_EQ(back[3].position, Vec3(2, 0, 0));
    // Writing fewer than the buffer holds keeps only the first ones; never beyond the maximum.
    ps.SetParticles(buffer, 2);
    EXPECT_EQ(ps.ParticleCount(), 2);
    ps.maxParticles = 3;
    ps.SetParticles(std::vector<Particle>(10));
    EXPECT_EQ(ps.ParticleCount(), 3);
}

TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem& ps = MakeSystem();
    ps.lifetime = 1;
    ps.Emit(2);
    rt().RunFrames(4);  // 0.5 s
    // Lifetime is fixed per particle at emission, so this change leaves the first two at 1 s. The
    // new one is born at 0.5 s and is gone at 0.75 s, when its age reaches 0.25 s; removal
    // therefore happens at equality, not one frame later.
    ps.lifetime = 0.25f;
    ps.Emit(1);  // dies before the first two
    rt().RunFrames(2);
    EXPECT_EQ(ps.ParticleCount(), 2);
    rt().RunFrames(2);  // 1.0 s: the first two go
    EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(ParticlesTest, GravityAndSpeedMoveParticles) {
    ParticleSystem& ps = MakeSystem();
    ps.startSpeed = 2;  // along +z, the cone's axis
    ps.shapeAngle = 0;
    ps.gravity = 1;
    ps.Emit(1);
    // Velocity is updated first and the new value moves the particle: y velocity becomes -4.905,
    // and 0.5 s of that gives -2.4525. Moving before the velocity update would leave y at 0.
    rt().Step(0.5);
    const Particle& p = ps.Particles()[0];
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-4f);
    EXPECT_NEAR(p.position.z, 1.0f, 1e-4f);
    EXPECT_NEAR(p.position.y, -9.81f * 0.25f, 1e-4f);  // one explicit Euler step
}

TEST_F(ParticlesTest, LocalParticlesFollowTheSystemAndWorldOnesStayBehind) {
    for (SimulationSpace space : {SimulationSpace::kLocal, SimulationSpace::kWorld}) {
        SCOPED_TRACE(static_cast<int>(space));
        MakeRuntime();
        ParticleSystem& ps = MakeSystem(Vec3(1, 0, 0));
        ps.simulationSpace = space;
        ps.Emit(1);
        // The move comes after the emission, which is what separates the two spaces: a local
        // particle keeps its offset of zero, a world one keeps the place of its birth.
        ps.GetTransform().SetPosition(Vec3(5, 0, 0));
        rt().Step();
        const Particle& p = ps.Particles()[0];
        if (space == SimulationSpace::kLocal) {
            EXPECT_EQ(p.position, Vec3(0));
            EXPECT_EQ(ps.WorldPosition(p), Vec3(5, 0, 0));
        } else {
            EXPECT_EQ(p.position, Vec3(1, 0, 0));
            EXPECT_EQ(ps.WorldPosition(p), Vec3(1, 0, 0));
        }
    }
}

TEST_F(ParticlesTest, EmissionRateWhilePlayingAndStopLetsParticlesPlayOut) {
    ParticleSystem& ps = MakeSystem();
    ps.emissionRate = 4;
    ps.lifetime = 10;
    ps.Play();
    rt().RunFrames(8);  // 1 s
    // 4 per second over 8 frames of 1/8 s. The lifetime of 10 s keeps deaths out of both counts.
    EXPECT_EQ(ps.ParticleCount(), 4);
    ps.Stop();
    rt().RunFrames(8);
    EXPECT_EQ(ps.ParticleCount(), 4);
    // Nothing moves or ages while the object is inactive.
    float age = ps.Particles()[0].age;
    ps.Owner().SetActive(false);
    rt().RunFrames(8);
    EXPECT_FLOAT_EQ(ps.Particles()[0].age, age);
}

TEST_F(ParticlesTest, ColourOverLifeBlendsFromStartToEnd) {
    ParticleSystem& ps = MakeSystem();
    ps.lifetime = 1;
    ps.startColor = Color(1, 1, 1, 0.5f);
    ps.colorOverLife = {Color(1, 0, 0, 1), Color(0, 0, 1, 0)};
    ps.Emit(1);
    rt().RunFrames(2);  // a quarter of its life
    // At a quarter of its life the blend gives (0.75, 0, 0.25, 0.75). Multiplying by the start
    // colour halves alpha to 0.375.
    EXPECT_EQ(ps.DrawColor(ps.Particles()[0]), Color(0.75f, 0, 0.25f, 0.375f));
}

TEST_F(ParticlesTest, SceneDataSetsTheFieldsAndPlayOnStart) {
    const char* scene = R"({"objects": [{"id": 1, "name": "Cloud", "components": [
        {"type": "ParticleSystem", "fields": {"lifetime": 2, "startSpeed": 0, "gravity": 0.5,
         "simulationSpace": 1, "maxParticles": 3, "emissionRate": 100,
         "colorOverLife": {"start": [1, 1, 1], "end": [1, 1, 1, 0]}}}]}]})";
    SceneObject* o = SceneLoader::Instantiate(rt(), nlohmann::json::parse(scene), "cloud.json");
    ASSERT_TRUE(o);
    auto* ps = o->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->simulationSpace, SimulationSpace::kWorld);
    EXPECT_EQ(ps->colorOverLife.end, Color(1, 1, 1, 0));
    EXPECT_TRUE(ps->IsPlaying());
    // One frame at 100 per second asks for about 12 particles, so the maximum of 3 decides the
    // count.
    rt().Step();
    EXPECT_EQ(ps->ParticleCount(), 3);  // capped
    EXPECT_EQ(rt().Get<ParticleWorld>().SystemCount(), 1u);
    rt().Destroy(*o);
    rt().Step();
    EXPECT_EQ(rt().Get<ParticleWorld>().SystemCount(), 0u);
}

}  // namespace

/*
 * Holds one emitter's particles in a buffer, ages and moves them, and adds new ones by rate or by
 * burst. Enabling the component enters it in the particle world, whose step calls Simulate and
 * whose drawing reads WorldPosition and DrawColor. Continuous emission and bursts both go through
 * Emit, which enforces the particle limit and fills the buffer from MakeParticle. Positions and
 * velocities stay in the chosen simulation space and are converted at birth or at drawing.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/particles/ParticleWorld.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;  // m/s^2
// An emission rate cannot owe more than this many particles after a long stall.
constexpr float kMaxEmitPerStep = 10000.0f;

// The output is written only after a successful read. Alpha starts at 1, so [1, 0, 0] gives an
// opaque red.
Status ReadColor(const nlohmann::json& j, Color& out) {
    float c[4] = {0, 0, 0, 1};
    if (Status read = ReadJsonFloats(j, c, 3, 4); !read) return read;
    out = Color(c[0], c[1], c[2], c[3]);
    return {};
}

}  // namespace

// A key that is absent leaves its colour as it was. Start is applied before end is read, so a
// failure in end can leave a new start behind.
Status FieldTraits<ColorOverLife>::FromJson(ColorOverLife& f, const nlohmann::json& j,
                                            LoadContext&) {
    if (!j.is_object())
        return Status::Failure("expected {\"start\": [r, g, b, a], \"end\": [r, g, b, a]}");
    if (auto it = j.find("start"); it != j.end())
        if (Status read = ReadColor(*it, f.start); !read) return read.WithContext("start");
    if (auto it = j.find("end"); it != j.end())
        if (Status read = ReadColor(*it, f.end); !read) return read.WithContext("end");
    return {};
}

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("lifetime", &ParticleSystem::lifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("gravity", &ParticleSystem::gravity);
    t.Field("simulationSpace", &ParticleSystem::simulationSpace);
    t.Field("maxParticles", &ParticleSystem::maxParticles);
    t.Field("emissionRate", &ParticleSystem::emissionRate);
    t.Field("colorOverLife", &ParticleSystem::colorOverLife);
    t.Field("texture", &ParticleSystem::texture);
    t.Field("playOnStart", &ParticleSystem::playOnStart);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("shapeAngle", &ParticleSystem::shapeAngle);
    t.Field("shapeRadius", &ParticleSystem::shapeRadius);
    t.Method("Emit", &ParticleSystem::Emit);
    t.Method("Play", &ParticleSystem::Play);
    t.Method("Stop", &ParticleSystem::Stop);
    t.Method("Clear", &ParticleSystem::Clear);
}

ParticleSystem::ParticleSystem() = default;

// Removal here covers a component that goes away without OnDestroyed having cleared world_; the
// world keeps raw pointers.
ParticleSystem::~ParticleSystem() {
    if (world_) world_->Remove(this);
}

void ParticleSystem::OnEnabled() {
    world_ = &GetRuntime().Get<ParticleWorld>();
    world_->Add(this);
    if (playOnStart) Play();
}

void ParticleSystem::OnDisabled() {
    if (world_) world_->Remove(this);
}

void ParticleSystem::OnDestroyed() {
    if (world_) world_->Remove(this);
    world_ = nullptr;
}

void ParticleSystem::Play() { playing_ = true; }

// Dropping the owed fraction makes a later Play start counting from zero.
void ParticleSystem::Stop() {
    playing_ = false;
    emitDebt_ = 0.0f;
}

void ParticleSystem::Clear() { particles_.clear(); }

// Builds the particle around the local origin first, then moves it to world space if needed, so
// both spaces share the shape code.
Particle ParticleSystem::MakeParticle() {
    Random& rng = GetRuntime().GetRandom();
    Vec3 dir(0.0f, 0.0f, 1.0f);
    if (shape == ParticleShape::kSphere) {
        // Uniform on the sphere.
        float z = rng.Range(-1.0f, 1.0f);
        float a = rng.Range(0.0f, 2.0f * Math::kPi);
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = Vec3(r * std::cos(a), r * std::sin(a), z);
    } else {
        // Uniform within the cone's solid angle around +z.
        float half = Math::Clamp(shapeAngle, 0.0f, 180.0f) * Math::kDeg2Rad;
        // Equal steps in z cover equal areas of a sphere, so a uniform z gives an even spread. A
        // 25 degree half-angle draws z from about 0.906 to 1; 180 degrees covers the whole sphere.
        float z = rng.Range(std::cos(half), 1.0f);
        float a = rng.Range(0.0f, 2.0f * Math::kPi);
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = Vec3(r * std::cos(a), r * std::sin(a), z);
    }
    Particle p;
    // The start lies on the flight direction, between the origin and the radius, so particles fly
    // outward from where they appear.
    p.position = dir * std::max(shapeRadius, 0.0f) * rng.Value();
    p.velocity = dir * startSpeed;
    p.age = 0.0f;
    p.lifetime = lifetime;
    p.color = startColor;
    p.size = startSize;
    // World particles are cut loose from the object at birth: moving it later does not drag them
    // along, as it does local ones.
    if (simulationSpace == SimulationSpace::kWorld) {
        const Transform& t = GetTransform();
        p.position = t.TransformPoint(p.position);
        p.velocity = t.TransformDirection(p.velocity);
    }
    return p;
}

// With 1000 allowed and 995 alive, a burst of 20 adds 5. A negative room or count adds nothing,
// because the loop does not run.
void ParticleSystem::Emit(int n) {
    int room = std::max(maxParticles, 0) - ParticleCount();
    n = std::min(n, room);
    for (int i = 0; i < n; ++i) particles_.push_back(MakeParticle());
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out = particles_;
    return ParticleCount();
}

void ParticleSystem::SetParticles(const std::vector<Particle>& particles) {
    SetParticles(particles, static_cast<int>(particles.size()));
}

// The count is held between 0 and maxParticles, then to the length of the list, so the copied
// range stays inside the input.
void ParticleSystem::SetParticles(const std::vector<Particle>& particles, int count) {
    size_t n = static_cast<size_t>(std::clamp(count, 0, std::max(maxParticles, 0)));
    n = std::min(n, particles.size());
    particles_.assign(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(n));
}

// Old particles move and expire before new ones are emitted, so a newborn is first drawn at its
// start position with age 0, and expired ones free room for it.
void ParticleSystem::Simulate(float dt) {
    // The negated comparison also rejects NaN, which would otherwise spread into the particles.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    Vec3 g(0.0f, -kGravity * gravity, 0.0f);
    // Gravity points down in the world, so it is turned into the object's axes when the velocities
    // are local.
    if (simulationSpace == SimulationSpace::kLocal) g = GetTransform().InverseTransformDirection(g);
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity is updated before position, so the move already includes this step's gravity.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    // Keeps buffer order, so the newest particles stay at the end.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (playing_ && emissionRate > 0.0f) {
        // At 10 per second and 0.016 s a step owes 0.16; the seventh reaches 1.12, emits one and
        // carries 0.12. The carry keeps the rate right at high frame rates. Particles that find no
        // room in Emit are dropped, not owed.
        emitDebt_ = std::min(emitDebt_ + emissionRate * dt, kMaxEmitPerStep);
        int whole = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(whole);
        Emit(whole);
    }
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (simulationSpace == SimulationSpace::kWorld) return p.position;
    return GetTransform().TransformPoint(p.position);
}

Color ParticleSystem::DrawColor(const Particle& p) const {
    // A lifetime of zero or less counts as fully aged, which avoids the division and gives the end
    // colour.
    float life = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
    return p.color * colorOverLife.Evaluate(life);
}

}  // namespace engine

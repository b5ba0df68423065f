#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Math.h"

namespace engine {

template <class T>
class TypeBuilder;
class Texture;
class ParticleWorld;

// One live particle. Position and velocity are in the system's simulation space.
struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    Color color{1.0f};  // its own colour; drawn times the colour over life
    float size = 1.0f;
};

enum class SimulationSpace { kLocal, kWorld };
// Where new particles start and which way they fly: a cone around the object's forward
// axis, or every direction from a sphere.
enum class ParticleShape { kCone, kSphere };

// Colour from birth to death, blended linearly. Scene data: {"start": [r,g,b,a], "end": [...]}.
struct ColorOverLife {
    Color start{1.0f};
    Color end{1.0f};
    Color Evaluate(float lifeFraction) const { return Math::Lerp(start, end, lifeFraction); }
};

template <>
struct FieldTraits<ColorOverLife> : OpaqueFieldTraits {
    static Status FromJson(ColorOverLife& f, const nlohmann::json& j, LoadContext& ctx);
};

// A cloud of billboard particles. Particles simulate while the component is active and
// enabled; Play/Stop switch the continuous emission, Emit adds a burst at any time.
class ParticleSystem : public Component {
  public:
    static void Describe(TypeBuilder<ParticleSystem>& t);
    ParticleSystem();
    ~ParticleSystem() override;

    float lifetime = 5.0f;    // seconds
    float startSpeed = 5.0f;  // metres per second along the shape's direction
    float startSize = 1.0f;   // metres
    Color startColor{1.0f};
    float gravity = 0.0f;  // multiple of 9.81 m/s^2, downward in world space
    SimulationSpace simulationSpace = SimulationSpace::kLocal;
    int maxParticles = 1000;
    float emissionRate = 10.0f;  // particles per second while playing
    ColorOverLife colorOverLife;
    std::shared_ptr<const Texture> texture;
    bool playOnStart = true;
    ParticleShape shape = ParticleShape::kCone;
    float shapeAngle = 25.0f;  // cone half-angle, degrees
    float shapeRadius = 0.0f;  // spawn spread around the origin, metres

    // Adds up to n particles (never beyond maxParticles); new ones go to the end of the buffer.
    void Emit(int n);
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    // Copies the live buffer; returns the count.
    int GetParticles(std::vector<Particle>& out) const;
    // Replaces the live buffer (at most maxParticles are kept).
    void SetParticles(const std::vector<Particle>& particles);
    void SetParticles(const std::vector<Particle>& particles, int count);
    const std::vector<Particle>& Particles() const { return particles_; }

    void Play();
    void Stop();  // stops emitting; live particles play out
    void Clear();
    bool IsPlaying() const { return playing_; }

    // Ages and moves the particles by dt and emits at the emission rate (the particle step
    // calls it each frame).
    void Simulate(float dt);
    // A particle's position in world space.
    Vec3 WorldPosition(const Particle& p) const;
    // Colour a particle is drawn with.
    Color DrawColor(const Particle& p) const;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

  private:
    Particle MakeParticle();

    std::vector<Particle> particles_;
    bool playing_ = false;
    float emitDebt_ = 0.0f;  // fraction of a particle owed by the emission rate
    ParticleWorld* world_ = nullptr;
};

}  // namespace engine

// The floor the ride's frame is measured against: a bare EGL / OpenGL ES 3.0 program with none
// of the engine, drawing a stereo frame like the ride's on the same software renderer. Per eye
// it clears an offscreen image, draws a room that fills the view and lit spheres (the same
// lighting as the engine's lit shader: a directional light and four spots), then draws the
// image through a lens-distortion grid straight into the eye's half of the screen.
//
// Size from WASP_BENCH_WIDTH / WASP_BENCH_HEIGHT (1280 x 720); triangles per frame and draws
// per eye from WASP_BARE_TRIANGLES / WASP_BARE_DRAWS (set them to what the ride bench reports).
// Run it next to bench_ride, pinned the same way (taskset, LP_NUM_THREADS).
//
// BM_BareReplayFrame is the faithful floor: it replays the frame bench_ride recorded
// (<build>/bench/ride_frame_<width>x<height>.glframe) with plain GL: the same programs,
// uniforms, vertices, textures, state and order of clears and draws, so the same pixel work,
// with everything uploaded once and none of the engine's per-frame work.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "BareEglContext.h"
#include "GlFrameRecord.h"
#include "GlFrameReplay.h"
#include "engine/core/Math.h"
#include "engine/render/BuiltinShaders.h"

namespace {

// Reads a positive integer setting. Unset, non-numeric, zero and negative values all give the
// fallback, so callers can divide by the result.
int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// Locations 0 and 1 must match the attributes Sphere sets up. The text begins right after the
// opening parenthesis because GLSL ES wants #version on the very first line.
const char* const kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProjection * world;
}
)";

// Each spot is weighted by the surface angle, a soft cone edge and a squared distance falloff. For
// a 25 degree cone the cosine is about 0.906 and full strength starts at 0.906 * 0.8 + 0.2 =
// 0.925; at distance 4 of a range of 8 the falloff is 0.5 squared, 0.25. The lower bound on dist
// avoids dividing by zero when a surface touches the light.
const char* const kFragment = R"(#version 300 es
precision highp float;
uniform vec4 uColor;
uniform vec3 uAmbient;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform int uSpotCount;
uniform vec3 uSpotPosition[4];
uniform vec3 uSpotDirection[4];
uniform vec3 uSpotColor[4];
uniform float uSpotRange[4];
uniform float uSpotCos[4];
in vec3 vNormal;
in vec3 vWorld;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDirection), 0.0);
    for (int i = 0; i < 4; ++i) {
        if (i >= uSpotCount) break;
        vec3 toLight = uSpotPosition[i] - vWorld;
        float dist = length(toLight);
        vec3 l = toLight / max(dist, 1e-4);
        float cone = smoothstep(uSpotCos[i], mix(uSpotCos[i], 1.0, 0.2),
                                dot(-l, uSpotDirection[i]));
        float fall = clamp(1.0 - dist / uSpotRange[i], 0.0, 1.0);
        light += uSpotColor[i] * max(dot(n, l), 0.0) * cone * fall * fall;
    }
    fragColor = vec4(uColor.rgb * light, uColor.a);
}
)";

// The same grid as the engine's lens step: distortion at the corners, linear in between.
const char* const kLensVertex = R"(#version 300 es
uniform int uCells;
uniform float uK;
uniform float uKcube;
uniform float uAspect;
out vec2 vUv;
const ivec2 kCorner[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1),
                                  ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
void main() {
    int cell = gl_VertexID / 6;
    ivec2 at = ivec2(cell % uCells, cell / uCells) + kCorner[gl_VertexID - cell * 6];
    vec2 p = vec2(at) / float(uCells);
    vec2 stretch = vec2(uAspect, 1.0);
    vec2 d = (p - 0.5) * stretch;
    float r2 = dot(d, d);
    vUv = 0.5 + d * (1.0 + uK * r2 + uKcube * r2 * r2) / stretch;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The distortion pushes coordinates near the border past 0..1. Those pixels are painted black;
// without the test, clamp-to-edge would smear the image's outermost pixels over them.
const char* const kLensFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uImage;
in highp vec2 vUv;
out vec4 fragColor;
void main() {
    bool inside = all(greaterThanEqual(vUv, vec2(0.0))) && all(lessThanEqual(vUv, vec2(1.0)));
    fragColor = inside ? texture(uImage, vUv) : vec4(0.0, 0.0, 0.0, 1.0);
}
)";

// Compile status is not read here: a shader that failed to compile makes the link fail, and Link
// turns that into 0. The caller owns the returned shader.
GLuint Compile(GLenum stage, const char* source) {
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

GLuint Link(const char* vertex, const char* fragment) {
    GLuint p = glCreateProgram();
    GLuint v = Compile(GL_VERTEX_SHADER, vertex), f = Compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it, so the program keeps working and the shaders go
    // away with it.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    return ok ? p : 0;
}

// A UV sphere of about `triangles` triangles: position and normal interleaved.
struct MeshBuffers {
    // The vertex array remembers the attribute layout and the index buffer, so binding vao is
    // enough to draw.
    GLuint vao = 0, vbo = 0, ibo = 0;
    // Counts indices, not triangles; three make one triangle.
    GLsizei indices = 0;
};
// Splits the triangle budget into a roughly square grid of rings and sectors, two triangles per
// cell, rounding down. A request for 2187 gives 33 rings and 33 sectors, so 2178 triangles.
// Neither count falls below 3, which makes 18 triangles the smallest sphere. With inward set, the
// normals and the winding are both reversed, for a sphere seen from inside.
MeshBuffers Sphere(int triangles, bool inward) {
    const int rings = std::max(3, static_cast<int>(std::sqrt(triangles / 2.0)));
    const int sectors = std::max(3, triangles / (2 * rings));
    std::vector<float> v;
    std::vector<unsigned> idx;
    // Both loops include their upper bound: the last sector repeats the first one's positions to
    // close the seam, giving (rings + 1) * (sectors + 1) vertices.
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= sectors; ++s) {
            const float th = engine::Math::kPi * static_cast<float>(r) / static_cast<float>(rings);
            const float ph =
                2.0f * engine::Math::kPi * static_cast<float>(s) / static_cast<float>(sectors);
            const float x = std::sin(th) * std::cos(ph), y = std::cos(th),
                        z = std::sin(th) * std::sin(ph);
            // On a unit sphere the position is also the outward normal, so only its sign has to
            // change.
            const float n = inward ? -1.0f : 1.0f;
            v.insert(v.end(), {x, y, z, n * x, n * y, n * z});
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            // A row holds sectors + 1 vertices, so b is the vertex directly below a on the next
            // ring. With 33 sectors, a = 34r + s and b = a + 34.
            const unsigned a = static_cast<unsigned>(r * (sectors + 1) + s),
                           b = a + static_cast<unsigned>(sectors + 1);
            // The two orders wind oppositely, so face culling keeps opposite sides of the two
            // kinds of sphere. This has to change together with the normal's sign.
            if (inward)
                idx.insert(idx.end(), {a, a + 1, b, b, a + 1, b + 1});
            else
                idx.insert(idx.end(), {a, b, a + 1, b, b + 1, a + 1});
        }
    MeshBuffers m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(unsigned)),
                 idx.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Each vertex is six floats, 24 bytes: the position at offset 0 and the normal at offset 12.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    // Unbound so that later index buffer bindings cannot alter this vertex array.
    glBindVertexArray(0);
    m.indices = static_cast<GLsizei>(idx.size());
    return m;
}

struct Target {
    // colour names a texture or a renderbuffer, depending on how MakeTarget was called, and the
    // two need different bind calls.
    GLuint fbo = 0, colour = 0, depth = 0;
};
// Pass texture as true when a later pass samples the image, as the lens step does with the eye's;
// the screen target is only drawn to, so a renderbuffer will do. The new framebuffer is left
// bound.
Target MakeTarget(int w, int h, bool texture) {
    Target t;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (texture) {
        glGenTextures(1, &t.colour);
        glBindTexture(GL_TEXTURE_2D, t.colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps. With only level 0 uploaded, the texture
        // would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    } else {
        glGenRenderbuffers(1, &t.colour);
        glBindRenderbuffer(GL_RENDERBUFFER, t.colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour);
    }
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              t.depth);
    return t;
}

// Holds the context and everything the plain frame draws with. Construct it first, check that
// error is empty, and only then call Frame. The egl member is initialised before the constructor
// body runs, so its outcome is known before the first GL call.
struct Bare {
    bench::BareEglContext egl;
    std::string error;

    Bare() {
        if (!egl.error.empty()) {
            error = egl.error;
            return;
        }
        width = EnvInt("WASP_BENCH_WIDTH", 1280);
        height = EnvInt("WASP_BENCH_HEIGHT", 720);
        lit = Link(kVertex, kFragment);
        lens = Link(kLensVertex, kLensFragment);
        if (!lit || !lens) {
            error = "shaders did not link";
            return;
        }
        // The lens shader builds its corners from gl_VertexID, so its draw needs a vertex array
        // but no attributes.
        glGenVertexArrays(1, &empty);
        screen = MakeTarget(width, height, false);
        // One image half the screen's width serves both eyes, because Frame passes each eye
        // through the lens before it draws the next.
        eye = MakeTarget(width / 2, height, true);
        // At least two draws, the room and one thing, so the division by draws - 1 below cannot be
        // by zero.
        draws = std::max(2, EnvInt("WASP_BARE_DRAWS", 35));
        const int perEye = EnvInt("WASP_BARE_TRIANGLES", 17500) / 2;
        room = Sphere(perEye / 4, true);  // a quarter in the room, the rest in the things
        // With the defaults each eye gets 8750 triangles: 2187 asked for the room, and the other
        // 6563 shared by 34 things at 193 each, which Sphere rounds down to 180.
        thing = Sphere((perEye - perEye / 4) / (draws - 1), false);
    }

    // Yields -1 for a name the program doesn't use, and the glUniform calls silently ignore that
    // location. The name is looked up on every call, so the look-ups count towards the frame's
    // time.
    GLint U(GLuint program, const char* name) const { return glGetUniformLocation(program, name); }

    // Draws one stereo frame into the offscreen screen target. t only swings the view from side to
    // side; the amount of geometry submitted stays the same.
    void Frame(float t) {
        glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The aspect ratio is that of one eye's half: 640 / 720 at the default size, with a
        // vertical field of view of 90 degrees.
        const engine::Mat4 projection = glm::perspective(
            glm::radians(90.0f), static_cast<float>(width / 2) / height, 0.05f, 100.0f);
        for (int e = 0; e < 2; ++e) {
            glBindFramebuffer(GL_FRAMEBUFFER, eye.fbo);
            glViewport(0, 0, width / 2, height);
            glClearColor(0.1f, 0.1f, 0.15f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // Set again for each eye, because the lens step at the end of the loop switches both
            // off.
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_CULL_FACE);
            glUseProgram(lit);
            // The eyes sit 0.06 apart and look in parallel, since the same look offset is added to
            // each position.
            const engine::Vec3 at(e == 0 ? -0.03f : 0.03f, 1.6f, 0.0f);
            const engine::Vec3 look(std::sin(t) * 0.3f, 0.0f, 1.0f);
            const engine::Mat4 vp = projection * glm::lookAt(at, at + look, engine::Vec3(0, 1, 0));
            glUniformMatrix4fv(U(lit, "uViewProjection"), 1, GL_FALSE, &vp[0][0]);
            glUniform3f(U(lit, "uAmbient"), 0.3f, 0.3f, 0.35f);
            glUniform3f(U(lit, "uSunDirection"), 0.3f, -0.8f, 0.5f);
            glUniform3f(U(lit, "uSunColor"), 0.8f, 0.78f, 0.7f);
            glUniform1i(U(lit, "uSpotCount"), 4);
            for (int i = 0; i < 4; ++i) {
                const std::string n = "[" + std::to_string(i) + "]";
                // The four spots hang in a row at x = -3, -1, 1 and 3, pointing straight down.
                glUniform3f(U(lit, ("uSpotPosition" + n).c_str()), -3.0f + 2.0f * i, 3.0f, 4.0f);
                glUniform3f(U(lit, ("uSpotDirection" + n).c_str()), 0.0f, -1.0f, 0.0f);
                glUniform3f(U(lit, ("uSpotColor" + n).c_str()), 1.0f, 0.6f, 0.6f);
                glUniform1f(U(lit, ("uSpotRange" + n).c_str()), 8.0f);
                glUniform1f(U(lit, ("uSpotCos" + n).c_str()), std::cos(glm::radians(25.0f)));
            }
            for (int d = 0; d < draws; ++d) {
                engine::Mat4 model(1.0f);
                const MeshBuffers& mesh = d == 0 ? room : thing;
                if (d == 0) {
                    // The unit sphere is scaled to a radius of 8 around a point close to the eyes,
                    // so they are inside it and it fills the view.
                    model = glm::scale(glm::translate(model, {0, 1.5f, 0}), engine::Vec3(8.0f));
                } else {
                    const int i = d - 1;
                    // Things fill rows of seven, from the bottom up. Thing 0 is at x = -3.6, y =
                    // 0.5; thing 8 is the second in the second row, at x = -2.4, y = 1.2.
                    model = glm::scale(
                        glm::translate(model, {(i % 7 - 3) * 1.2f, 0.5f + (i / 7) * 0.7f, 5.0f}),
                        engine::Vec3(0.35f));
                }
                // The inverse transpose keeps normals perpendicular under any scale; the fragment
                // shader brings their length back to 1.
                const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
                glUniformMatrix4fv(U(lit, "uModel"), 1, GL_FALSE, &model[0][0]);
                glUniformMatrix3fv(U(lit, "uNormalMatrix"), 1, GL_FALSE, &normal[0][0]);
                glUniform4f(U(lit, "uColor"), 0.8f, 0.7f - 0.01f * d, 0.6f, 1.0f);
                glBindVertexArray(mesh.vao);
                glDrawElements(GL_TRIANGLES, mesh.indices, GL_UNSIGNED_INT, nullptr);
            }
            // The eye's image through the grid, into its half of the screen.
            glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
            // The left eye starts at x = 0 and the right at width / 2. The screen was cleared once
            // before the loop, so the second eye leaves the first one's half alone.
            glViewport(e * (width / 2), 0, width / 2, height);
            // The grid is a flat cover for its half, so neither depth nor winding should reject
            // any of it.
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glUseProgram(lens);
            constexpr int cells = engine::BuiltinShaders::kLensGridCells;
            glUniform1i(U(lens, "uCells"), cells);
            glUniform1f(U(lens, "uK"), 0.55f);
            glUniform1f(U(lens, "uKcube"), 0.55f);
            glUniform1f(U(lens, "uAspect"), static_cast<float>(width / 2) / height);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, eye.colour);
            glUniform1i(U(lens, "uImage"), 0);
            glBindVertexArray(empty);
            // Six vertices per cell, matching the shader's division of gl_VertexID by 6.
            glDrawArrays(GL_TRIANGLES, 0, 6 * cells * cells);
        }
        glBindVertexArray(0);
        // Waits until the drawing is done; otherwise the timer could stop with work still queued.
        glFinish();
    }

    int width = 0, height = 0, draws = 0;
    GLuint lit = 0, lens = 0, empty = 0;
    Target screen, eye;
    MeshBuffers room, thing;
};

void BM_BareEglFrame(benchmark::State& state) {
    Bare bare;
    if (!bare.error.empty()) {
        state.SkipWithError(bare.error.c_str());
        return;
    }
    float t = 0.0f;
    // Thirty untimed frames let first-use costs settle. t carries on into the timed loop, so the
    // view keeps moving smoothly.
    for (int i = 0; i < 30; ++i) bare.Frame(t += 0.01f);
    for (auto _ : state) bare.Frame(t += 0.01f);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Two eyes, three indices per triangle, and the lens grid left out. The defaults give 2 *
    // (2178 + 34 * 180) = 16596, a little under the 17500 asked for because Sphere rounds down.
    state.counters["triangles"] =
        2.0 * (bare.room.indices + (bare.draws - 1) * bare.thing.indices) / 3.0;
    state.counters["draws/eye"] = bare.draws;
}
// Real time is used because the software renderer can work on its own threads, which the calling
// thread's CPU time would miss.
BENCHMARK(BM_BareEglFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// Bare is built here for its context and the frame size; its own scene is never drawn.
void BM_BareReplayFrame(benchmark::State& state) {
    Bare bare;
    if (!bare.error.empty()) {
        state.SkipWithError(bare.error.c_str());
        return;
    }
    bench::GlFrameRecord record;
    std::string error;
    // The size is part of the name, so a recording is found only when bench_ride ran at the same
    // width and height.
    const std::string path = std::string(WASP_BENCH_DIR) + "/ride_frame_" +
                             std::to_string(bare.width) + "x" + std::to_string(bare.height) +
                             ".glframe";
    if (!record.Load(path, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Setting the variable to any value, even an empty one, prints the list to stderr before the
    // timing starts.
    if (std::getenv("WASP_BARE_REPLAY_LIST")) {
        // The first frame's passes: where it draws, in order, and how much.
        GLuint at = ~0u;
        int clears = 0, draws = 0;
        long triangles = 0;
        // Prints the totals gathered for the current framebuffer and resets them. The start value
        // ~0u means no framebuffer yet, so the first call prints nothing.
        const auto flush = [&] {
            if (at != ~0u)
                std::fprintf(stderr, "framebuffer %u: %d clears, %d draws, %ld triangles\n", at,
                             clears, draws, triangles);
            clears = draws = 0;
            triangles = 0;
        };
        for (const auto& e : record.events) {
            if (e.kind == bench::GlFrameRecord::Kind::kEndFrame) break;
            // Only consecutive events are grouped, so a framebuffer that is returned to later gets
            // a line of its own, which keeps the passes in order.
            if (e.state.framebuffer != at) {
                flush();
                at = e.state.framebuffer;
            }
            if (e.kind == bench::GlFrameRecord::Kind::kClear)
                ++clears;
            else
                ++draws, triangles += e.count / 3;
        }
        // The last pass has no framebuffer change after it, so it has to be printed here.
        flush();
    }
    bench::GlFrameReplay replay(record);
    if (!replay.error.empty()) {
        state.SkipWithError(replay.error.c_str());
        return;
    }
    // Runs ahead of the timed loop, and its result is reported beside the timings so that a replay
    // that strays from the recording shows up.
    state.counters["pixels_differ"] = replay.WarmUp();
    for (auto _ : state) replay.Frame();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = replay.Triangles();
    state.counters["draws"] = replay.Draws();
    state.counters["frames"] = static_cast<double>(replay.Frames());
}
BENCHMARK(BM_BareReplayFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

}  // namespace

BENCHMARK_MAIN();

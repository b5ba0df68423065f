// A recorded frame (GlFrameRecord.h) made into GL objects once, in the context current when
// it is built; a frame is then only binds, uniforms and draws, in the order recorded.
#pragma once

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "GlFrameRecord.h"
#include "engine/render/Image.h"
#include "engine/render/PngWriter.h"

namespace bench {

// The constructor does the uploads, links and lookups and prepares a list of steps per frame;
// Frame only plays a list. The record is kept by reference and the steps point into its events, so
// it must outlive this object and stay unchanged. The same context must be current in the
// constructor and in every later call that uses GL. Test `error` before the first Frame.
class GlFrameReplay {
  public:
    explicit GlFrameReplay(const GlFrameRecord& record) : record_(record) {
        for (const auto& t : record.textures) {
            GLuint id = 0;
            glGenTextures(1, &id);
            glBindTexture(GL_TEXTURE_2D, id);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, t.minFilter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.magFilter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.wrapS);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t.wrapT);
            // Without exactly width * height * 4 bytes the texture gets storage but no pixels.
            // Camera pictures arrive empty this way and are drawn by the replay itself.
            const bool pixels =
                t.rgba.size() == static_cast<std::size_t>(t.width) * t.height * 4 && t.width > 0;
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, std::max(1, t.width), std::max(1, t.height), 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, pixels ? t.rgba.data() : nullptr);
            // The other minifying filters read mipmaps, and without a full chain the texture is
            // incomplete and samples as black. Only level 0 is recorded, so the chain is built
            // from it.
            if (t.minFilter != GL_LINEAR && t.minFilter != GL_NEAREST)
                glGenerateMipmap(GL_TEXTURE_2D);
            textures_[t.id] = id;
        }
        for (const auto& f : record.framebuffers) {
            GLuint fbo = 0;
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            if (f.colourIsTexture) {
                // Looking up an unknown id inserts 0, which GL never hands out as a texture name.
                // The reference puts the new texture into the map, so another framebuffer with the
                // same colour id shares it.
                GLuint& colour = textures_[f.colour];
                if (colour == 0) {  // drawn on, never sampled: the screen
                    glGenTextures(1, &colour);
                    glBindTexture(GL_TEXTURE_2D, colour);
                    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, f.width, f.height, 0, GL_RGBA,
                                 GL_UNSIGNED_BYTE, nullptr);
                }
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour,
                                       0);
            } else {
                GLuint rb = 0;
                glGenRenderbuffers(1, &rb);
                glBindRenderbuffer(GL_RENDERBUFFER, rb);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, f.width, f.height);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                          rb);
            }
            if (f.depthStencil) {
                GLuint rb = 0;
                glGenRenderbuffers(1, &rb);
                glBindRenderbuffer(GL_RENDERBUFFER, rb);
                glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, f.width, f.height);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                          GL_RENDERBUFFER, rb);
            }
            // Construction goes on after a failure, and a later one replaces the message.
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                error = "a recorded framebuffer cannot be made";
            framebuffers_[f.id] = fbo;
        }
        for (const auto& p : record.programs) {
            GLuint id = glCreateProgram();
            GLuint v = Compile(GL_VERTEX_SHADER, p.vertex.c_str()),
                   f = Compile(GL_FRAGMENT_SHADER, p.fragment.c_str());
            glAttachShader(id, v);
            glAttachShader(id, f);
            // Has to come before glLinkProgram, which is when bindings take effect; the recorded
            // vertex layouts count on these locations. Built-ins such as gl_VertexID report -1 and
            // cannot be bound.
            for (const auto& [name, at] : p.attributes)
                if (at >= 0) glBindAttribLocation(id, static_cast<GLuint>(at), name.c_str());
            glLinkProgram(id);
            // An attached shader is only marked for deletion and lives on as long as the program
            // needs it.
            glDeleteShader(v);
            glDeleteShader(f);
            GLint ok = 0;
            glGetProgramiv(id, GL_LINK_STATUS, &ok);
            if (!ok) {
                char log[512] = {};
                glGetProgramInfoLog(id, sizeof log, nullptr, log);
                error = "a recorded program does not link: " + std::string(log);
            }
            programs_[p.id] = id;
        }
        // buffers_[i] holds blob i, so recorded blob numbers work as indices. Index data is
        // uploaded through GL_ARRAY_BUFFER too: GL ES lets a buffer be bound to another target
        // later, and the element binding belongs to a vertex array.
        buffers_.resize(record.blobs.size());
        glGenBuffers(static_cast<GLsizei>(buffers_.size()), buffers_.data());
        for (std::size_t i = 0; i < buffers_.size(); ++i) {
            glBindBuffer(GL_ARRAY_BUFFER, buffers_[i]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(record.blobs[i].size()),
                         record.blobs[i].data(), GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Per draw: a vertex array of its own, and only the uniforms whose values differ from
        // what its program was last given (the engine keeps light uniforms the same way).
        std::map<std::pair<GLuint, std::string>, std::vector<std::uint32_t>> given;
        // One list is open throughout the loop. Clear, draw, end, clear, draw, end gives lists of
        // 2, 2 and 0 steps; the empty last one is dropped below, leaving two frames.
        frames_.emplace_back();
        for (const auto& e : record.events) {
            if (e.kind == GlFrameRecord::Kind::kEndFrame) {
                frames_.emplace_back();
                continue;
            }
            Step step;
            step.event = &e;
            if (e.kind != GlFrameRecord::Kind::kClear) {
                step.program = programs_[e.program];
                glGenVertexArrays(1, &step.vao);
                glBindVertexArray(step.vao);
                for (const auto& a : e.attributes) {
                    // With no buffer to read from, the attribute stays disabled in this vertex
                    // array.
                    if (a.blob < 0 || static_cast<std::size_t>(a.blob) >= buffers_.size()) continue;
                    // The pointer calls below capture the buffer bound at this moment, and with
                    // one bound their last argument is a byte offset.
                    glBindBuffer(GL_ARRAY_BUFFER, buffers_[static_cast<std::size_t>(a.blob)]);
                    glEnableVertexAttribArray(a.index);
                    const void* at = reinterpret_cast<const void*>(a.offset);
                    if (a.integer)
                        glVertexAttribIPointer(a.index, a.size, a.type, a.stride, at);
                    else
                        glVertexAttribPointer(a.index, a.size, a.type, a.normalized, a.stride, at);
                }
                // The element buffer binding is stored in the vertex array, so it is made while
                // step.vao is still bound.
                if (e.indexBlob >= 0 && static_cast<std::size_t>(e.indexBlob) < buffers_.size())
                    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER,
                                 buffers_[static_cast<std::size_t>(e.indexBlob)]);
                glBindVertexArray(0);
                glBindBuffer(GL_ARRAY_BUFFER, 0);
                for (const auto& u : e.uniforms) {
                    // Uniform values belong to the program and last between draws: if three draws
                    // in a row give the same colour, only the first step carries it. `given`
                    // starts empty, so the first use of a program and name in the record carries
                    // its value. That keeps the skipping right when Frame wraps from the last
                    // frame to the first, as long as frames are played in order from 0.
                    auto& last = given[{e.program, u.name}];
                    if (last == u.words) continue;
                    last = u.words;
                    // A name the linked program does not use gets location -1, which the glUniform
                    // calls ignore.
                    step.uniforms.push_back(
                        {glGetUniformLocation(step.program, u.name.c_str()), &u});
                }
                for (const auto& [unit, id] : e.textures)
                    step.textures.emplace_back(unit, textures_[id]);
            }
            frames_.back().push_back(std::move(step));
        }
        if (frames_.back().empty()) frames_.pop_back();
        if (frames_.empty()) error = "the record holds no frame";
    }

    // 0 only when `error` is set; Frame, Triangles and Draws need at least 1.
    std::size_t Frames() const { return frames_.size(); }

    // The recorded frames in turn.
    void Frame() {
        // With 3 frames successive calls play 0, 1, 2, 0.
        const std::vector<Step>& steps = frames_[next_];
        next_ = (next_ + 1) % frames_.size();
        for (const Step& step : steps) {
            const auto& e = *step.event;
            // Clears need it as well: glClear acts on the bound framebuffer and obeys the scissor
            // box and the colour and depth masks.
            Apply(e.state);
            if (e.kind == GlFrameRecord::Kind::kClear) {
                glClearColor(e.clearColour[0], e.clearColour[1], e.clearColour[2],
                             e.clearColour[3]);
                glClearDepthf(e.clearDepth);
                glClear(e.clearMask);
                continue;
            }
            glUseProgram(step.program);
            // glUniform calls write to the program in use, so glUseProgram has to come first.
            for (const auto& [at, u] : step.uniforms) SetUniform(at, *u);
            // Sampler uniforms hold unit numbers, so each texture must go on the unit it was
            // recorded on.
            for (const auto& [unit, id] : step.textures) {
                glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
                glBindTexture(GL_TEXTURE_2D, id);
            }
            glBindVertexArray(step.vao);
            // `first` is a byte offset here, 24 to skip six 4-byte indices, and a vertex number in
            // the other branch.
            if (e.kind == GlFrameRecord::Kind::kDrawElements)
                glDrawElements(e.mode, e.count, e.indexType,
                               reinterpret_cast<const void*>(e.first));
            else
                glDrawArrays(e.mode, static_cast<GLint>(e.first), e.count);
        }
        glBindVertexArray(0);
        // Waits for the GPU, so time measured around Frame includes the drawing itself.
        glFinish();
    }

    // Warms the driver up on every frame four times, the last recorded one last, and returns
    // how far its picture is from the ride's (Differs).
    double WarmUp() {
        // Ends on the last frame only if next_ is 0 at the start: 3 frames make 12 calls, the last
        // playing frames_[2]. Differs needs that one, because screenPixels shows it.
        for (std::size_t i = 0; i < 4 * frames_.size(); ++i) Frame();
        return Differs();
    }

    // The share of the screen's pixels that differ from the ride's picture by more than a
    // rounding step in any channel.
    double Differs() {
        const auto& want = record_.screenPixels;
        std::vector<std::uint8_t> got(want.size());
        // With no picture to compare, the result is a full mismatch.
        if (want.empty()) return 1.0;
        // Only the read target changes. The draw framebuffer stays the one noted in applied_, so
        // the next Apply may still skip binding it.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers_[record_.screen]);
        glReadPixels(0, 0, record_.width, record_.height, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
        long off = 0;
        // Alpha is not compared. 100 against 102 passes and 100 against 103 counts, and a pixel
        // counts once however many channels are off.
        for (std::size_t i = 0; i < want.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                if (std::abs(int(want[i + c]) - int(got[i + c])) > 2) {
                    ++off;
                    break;
                }
        if (const char* dir = std::getenv("WASP_BARE_REPLAY_PNG")) {
            // Both pictures, for a look: the ride's and the replay's.
            const auto write = [&](std::vector<std::uint8_t> rows, const char* name) {
                const std::size_t stride = static_cast<std::size_t>(record_.width) * 4;
                // glReadPixels gives the bottom row first and PNG stores the top row first: at
                // height 720, row 0 goes to row 719.
                std::vector<std::uint8_t> flipped(rows.size());
                for (int y = 0; y < record_.height; ++y)
                    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(y * stride), stride,
                                flipped.begin() +
                                    static_cast<std::ptrdiff_t>((record_.height - 1 - y) * stride));
                auto image = engine::Image::FromRgba(record_.width, record_.height, flipped);
                // A failed write is ignored, since the returned share does not depend on it.
                if (image)
                    (void)engine::PngWriter::Write(std::string(dir) + "/" + name, image.Value());
            };
            write(want, "ride.png");
            write(got, "replay.png");
        }
        // Four bytes make a pixel: 640 x 360 has 921600 bytes and 230400 pixels, so 2304 of them
        // off gives 0.01.
        return static_cast<double>(off) / static_cast<double>(want.size() / 4);
    }

    // Per frame, on average.
    double Triangles() const {
        double n = 0;
        // Integer division counts whole triangles, 2 for a count of 8. Strips and fans are left
        // out.
        for (const auto& e : record_.events)
            if (IsDraw(e) && e.mode == GL_TRIANGLES) n += e.count / 3;
        return n / static_cast<double>(frames_.size());
    }
    double Draws() const {
        double n = 0;
        for (const auto& e : record_.events) n += IsDraw(e);
        return n / static_cast<double>(frames_.size());
    }
    static bool IsDraw(const GlFrameRecord::Event& e) {
        return e.kind == GlFrameRecord::Kind::kDrawElements ||
               e.kind == GlFrameRecord::Kind::kDrawArrays;
    }

    // Empty when everything was built, otherwise the last problem met.
    std::string error;

  private:
    // Leaves the compile status untested: a shader that does not compile also makes the link fail,
    // which the constructor reports.
    static GLuint Compile(GLenum stage, const char* source) {
        GLuint s = glCreateShader(stage);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        return s;
    }

    // One recorded event made ready to play. `event` and the uniform pointers borrow from record_;
    // a clear leaves the program and vao at 0 and the lists empty.
    struct Step {
        const GlFrameRecord::Event* event = nullptr;
        GLuint program = 0, vao = 0;
        std::vector<std::pair<GLint, const GlFrameRecord::Uniform*>> uniforms;
        std::vector<std::pair<GLint, GLuint>> textures;
    };

    // State set as recorded, each piece only when it differs from the last draw's.
    void Apply(const GlFrameRecord::State& s) {
        // A reference, so `applied_ = s` has to stay the last statement or the comparisons would
        // see the new state.
        const GlFrameRecord::State& was = applied_;
        // The first call sets everything, because the context's state is not known yet. From then
        // on nothing else may change these states, or a needed call would be skipped.
        const bool all = !anyApplied_;
        anyApplied_ = true;
        const auto toggle = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
        if (all || s.framebuffer != was.framebuffer)
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[s.framebuffer]);
        // Compares the contents; == on two arrays would compare their addresses.
        if (all || std::memcmp(s.viewport, was.viewport, sizeof s.viewport) != 0)
            glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
        if (all || std::memcmp(s.scissor, was.scissor, sizeof s.scissor) != 0)
            glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
        if (all || s.scissorTest != was.scissorTest) toggle(GL_SCISSOR_TEST, s.scissorTest);
        if (all || s.depthTest != was.depthTest) toggle(GL_DEPTH_TEST, s.depthTest);
        if (all || s.cull != was.cull) toggle(GL_CULL_FACE, s.cull);
        if (all || s.blend != was.blend) toggle(GL_BLEND, s.blend);
        if (all || s.depthMask != was.depthMask) glDepthMask(s.depthMask);
        if (all || std::memcmp(s.colourMask, was.colourMask, sizeof s.colourMask) != 0)
            glColorMask(s.colourMask[0], s.colourMask[1], s.colourMask[2], s.colourMask[3]);
        if (all || s.depthFunc != was.depthFunc) glDepthFunc(static_cast<GLenum>(s.depthFunc));
        if (all || s.cullFace != was.cullFace) glCullFace(static_cast<GLenum>(s.cullFace));
        if (all || s.frontFace != was.frontFace) glFrontFace(static_cast<GLenum>(s.frontFace));
        // One GL call sets all four factors, so a change in one sends them all again.
        if (all || s.blendSrcRgb != was.blendSrcRgb || s.blendDstRgb != was.blendDstRgb ||
            s.blendSrcAlpha != was.blendSrcAlpha || s.blendDstAlpha != was.blendDstAlpha)
            glBlendFuncSeparate(
                static_cast<GLenum>(s.blendSrcRgb), static_cast<GLenum>(s.blendDstRgb),
                static_cast<GLenum>(s.blendSrcAlpha), static_cast<GLenum>(s.blendDstAlpha));
        if (all || s.blendEqRgb != was.blendEqRgb || s.blendEqAlpha != was.blendEqAlpha)
            glBlendEquationSeparate(static_cast<GLenum>(s.blendEqRgb),
                                    static_cast<GLenum>(s.blendEqAlpha));
        applied_ = s;
    }

    // The words are raw bits, read as float, int or unsigned according to `type`: 0x3F800000 under
    // GL_FLOAT is 1.0.
    static void SetUniform(GLint at, const GlFrameRecord::Uniform& u) {
        const auto* f = reinterpret_cast<const GLfloat*>(u.words.data());
        const auto* i = reinterpret_cast<const GLint*>(u.words.data());
        const GLuint* ui = u.words.data();
        switch (u.type) {
            case GL_FLOAT:
                glUniform1fv(at, 1, f);
                break;
            case GL_FLOAT_VEC2:
                glUniform2fv(at, 1, f);
                break;
            case GL_FLOAT_VEC3:
                glUniform3fv(at, 1, f);
                break;
            case GL_FLOAT_VEC4:
                glUniform4fv(at, 1, f);
                break;
            case GL_FLOAT_MAT2:
                // GL_FALSE means no transposing: the words are taken column by column.
                glUniformMatrix2fv(at, 1, GL_FALSE, f);
                break;
            case GL_FLOAT_MAT3:
                glUniformMatrix3fv(at, 1, GL_FALSE, f);
                break;
            case GL_FLOAT_MAT4:
                glUniformMatrix4fv(at, 1, GL_FALSE, f);
                break;
            case GL_INT_VEC2:
            // Bool vectors may be set through the int calls, where any nonzero value is true.
            case GL_BOOL_VEC2:
                glUniform2iv(at, 1, i);
                break;
            case GL_INT_VEC3:
            case GL_BOOL_VEC3:
                glUniform3iv(at, 1, i);
                break;
            case GL_INT_VEC4:
            case GL_BOOL_VEC4:
                glUniform4iv(at, 1, i);
                break;
            case GL_UNSIGNED_INT:
                glUniform1uiv(at, 1, ui);
                break;
            case GL_UNSIGNED_INT_VEC2:
                glUniform2uiv(at, 1, ui);
                break;
            case GL_UNSIGNED_INT_VEC3:
                glUniform3uiv(at, 1, ui);
                break;
            case GL_UNSIGNED_INT_VEC4:
                glUniform4uiv(at, 1, ui);
                break;
            default:
                glUniform1iv(at, 1, i);
                break;  // int, bool, samplers
        }
    }

    const GlFrameRecord& record_;
    // Recorded GL names to the names made in this context; looking up an unknown one gives 0.
    std::map<GLuint, GLuint> textures_, framebuffers_, programs_;
    std::vector<GLuint> buffers_;
    std::vector<std::vector<Step>> frames_;
    std::size_t next_ = 0;
    GlFrameRecord::State applied_;
    // False until Apply has run once; before that applied_ holds only defaults, not the context's
    // real state.
    bool anyApplied_ = false;
};

}  // namespace bench

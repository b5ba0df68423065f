// One frame of GL work as the ride issued it: every clear and draw with the state, program,
// uniforms, vertex data and textures it used. bench_ride writes it (through the recorder in
// GlFrameRecorder.cpp.inc) and bench_bare_egl replays it with plain GL, so the bare baseline
// does the same pixel work as the ride with none of the engine.
#pragma once

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace bench {

// Plain data with its own file format. Objects keep the GL names they had in the recording context
// and events refer to them by those names, while buffer contents sit in `blobs` and are referred
// to by position. Save and Load walk the same fields in the same order with no tags between them,
// so a change to one needs the same change in the other and a new kVersion.
struct GlFrameRecord {
    static constexpr std::uint32_t kMagic = 0x57475246;  // "FRGW"
    static constexpr std::uint32_t kVersion = 1;

    // `rgba` is width * height * 4 bytes when filled: 131072 for 256 x 128. The replay uploads no
    // pixels for any other size.
    struct Texture {
        GLuint id = 0;
        int width = 0, height = 0;
        GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR, wrapS = GL_REPEAT, wrapT = GL_REPEAT;
        bool drawnInFrame = false;       // a camera's picture: made by the frame, not uploaded
        std::vector<std::uint8_t> rgba;  // level 0, bottom row first; empty when drawn in frame
    };
    struct Framebuffer {
        GLuint id = 0;
        bool colourIsTexture = false;
        GLuint colour = 0;  // the texture's id, or 0 for a renderbuffer of the size below
        bool depthStencil = false;
        int width = 0, height = 0;
    };
    struct Program {
        GLuint id = 0;
        std::string vertex, fragment;
        // Attribute::index counts in these locations, and a fresh link could number them
        // differently, so they are recorded with the program.
        std::vector<std::pair<std::string, GLint>> attributes;  // name, location
    };
    struct Uniform {
        std::string name;
        GLenum type = 0;
        // A vec3 fills 3 words and a mat4 16; `type` says whether the bits are float, int or
        // unsigned.
        std::vector<std::uint32_t> words;  // the value's bits, as many as its type has
    };
    // Goes into the file as raw memory, padding included, so reordering or resizing a field
    // changes the format.
    struct Attribute {
        GLuint index = 0;
        bool enabled = false;
        GLint size = 4;
        GLenum type = GL_FLOAT;
        bool normalized = false, integer = false;
        GLsizei stride = 0;
        std::uint64_t offset = 0;
        std::int32_t blob = -1;  // the buffer's contents at the draw
        float current[4] = {0, 0, 0, 1};
    };
    // The defaults are those of a fresh GL context, apart from the viewport and scissor boxes.
    // Written as raw memory, like Attribute.
    struct State {
        GLuint framebuffer = 0;
        GLint viewport[4] = {0, 0, 0, 0}, scissor[4] = {0, 0, 0, 0};
        bool scissorTest = false, depthTest = false, depthMask = true, cull = false, blend = false;
        GLint depthFunc = GL_LESS, cullFace = GL_BACK, frontFace = GL_CCW;
        GLint blendSrcRgb = GL_ONE, blendDstRgb = GL_ZERO, blendSrcAlpha = GL_ONE,
              blendDstAlpha = GL_ZERO, blendEqRgb = GL_FUNC_ADD, blendEqAlpha = GL_FUNC_ADD;
        bool colourMask[4] = {true, true, true, true};
    };
    // kEndFrame closes a frame: a record holds several, replayed in turn.
    enum class Kind : std::uint32_t { kClear, kDrawElements, kDrawArrays, kEndFrame };
    // One type for all kinds: a clear and a draw each use their own group of fields, and kEndFrame
    // uses `kind` alone. Save writes every field regardless, so the layout is the same for each
    // event.
    struct Event {
        Kind kind = Kind::kClear;
        State state;
        // kClear
        GLbitfield clearMask = 0;
        float clearColour[4] = {0, 0, 0, 0};
        float clearDepth = 1.0f;
        // draws
        GLuint program = 0;
        GLenum mode = GL_TRIANGLES;
        GLsizei count = 0;
        GLenum indexType = GL_UNSIGNED_INT;
        std::uint64_t first = 0;  // first vertex, or the byte offset into the indices
        // Position in `blobs` of the index data; -1 means none.
        std::int32_t indexBlob = -1;
        std::vector<Uniform> uniforms;
        std::vector<std::pair<GLint, GLuint>> textures;  // unit, texture id
        std::vector<Attribute> attributes;
    };

    int width = 0, height = 0;
    // The framebuffer the last frame ended on (the screen) and its pixels then, so a replay
    // can show that it drew the same picture.
    GLuint screen = 0;
    // RGBA in the row order of glReadPixels. GlFrameReplay::Differs reads width * height * 4 bytes
    // into a buffer of this size, so it must be exactly that long or empty.
    std::vector<std::uint8_t> screenPixels;
    // Attribute::blob and Event::indexBlob are positions in here, so entries must keep their
    // order.
    std::vector<std::vector<std::uint8_t>> blobs;
    std::vector<Texture> textures;
    std::vector<Framebuffer> framebuffers;
    std::vector<Program> programs;
    std::vector<Event> events;

    // Builds the whole file in memory and writes it in one call. Lists are preceded by a 32-bit
    // count, byte strings and text by a 64-bit length.
    bool Save(const std::string& path, std::string& error) const {
        Writer w;
        w.U32(kMagic);
        w.U32(kVersion);
        w.I32(width);
        w.I32(height);
        w.Pod(screen);
        w.Bytes(screenPixels);
        w.U32(static_cast<std::uint32_t>(blobs.size()));
        for (const auto& b : blobs) w.Bytes(b);
        w.U32(static_cast<std::uint32_t>(textures.size()));
        for (const auto& t : textures) {
            w.Pod(t.id, t.width, t.height, t.minFilter, t.magFilter, t.wrapS, t.wrapT,
                  t.drawnInFrame);
            w.Bytes(t.rgba);
        }
        w.U32(static_cast<std::uint32_t>(framebuffers.size()));
        for (const auto& f : framebuffers)
            w.Pod(f.id, f.colourIsTexture, f.colour, f.depthStencil, f.width, f.height);
        w.U32(static_cast<std::uint32_t>(programs.size()));
        for (const auto& p : programs) {
            w.Pod(p.id);
            w.Str(p.vertex);
            w.Str(p.fragment);
            w.U32(static_cast<std::uint32_t>(p.attributes.size()));
            for (const auto& [name, at] : p.attributes) {
                w.Str(name);
                w.Pod(at);
            }
        }
        w.U32(static_cast<std::uint32_t>(events.size()));
        for (const auto& e : events) {
            // Event holds vectors and cannot be copied as one block, so its flat fields go first
            // and each list follows with its count.
            w.Pod(e.kind, e.state, e.clearMask, e.clearColour, e.clearDepth, e.program, e.mode,
                  e.count, e.indexType, e.first, e.indexBlob);
            w.U32(static_cast<std::uint32_t>(e.uniforms.size()));
            for (const auto& u : e.uniforms) {
                w.Str(u.name);
                w.Pod(u.type);
                w.U32(static_cast<std::uint32_t>(u.words.size()));
                for (auto word : u.words) w.Pod(word);
            }
            w.U32(static_cast<std::uint32_t>(e.textures.size()));
            for (const auto& [unit, id] : e.textures) w.Pod(unit, id);
            w.U32(static_cast<std::uint32_t>(e.attributes.size()));
            for (const auto& a : e.attributes) w.Pod(a);
        }
        // unique_ptr does not call its deleter on null, so a failed fopen never reaches fclose.
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
        if (!f || std::fwrite(w.out.data(), 1, w.out.size(), f.get()) != w.out.size()) {
            error = "cannot write " + path;
            return false;
        }
        return true;
    }

    // Reads the whole file, checks magic and version, then refills the record. Reads are not
    // tested one by one: after the first failure every value comes back as zero and every count as
    // 0, so the loops run out and r.ok decides at the end. When that returns false the record is
    // partly filled and must not be used.
    bool Load(const std::string& path, std::string& error) {
        std::vector<std::uint8_t> in;
        {
            std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
            if (!f) {
                error = "no recorded frame at " + path + " (run bench_ride first)";
                return false;
            }
            std::uint8_t chunk[65536];
            for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0;)
                in.insert(in.end(), chunk, chunk + n);
        }
        Reader r{in};
        std::uint32_t magic = 0, version = 0;
        // A file shorter than these 8 bytes leaves at least one of the two at 0, which fails the
        // test below.
        r.Pod(magic, version);
        if (magic != kMagic || version != kVersion) {
            error = path + " is not a recorded frame of this version";
            return false;
        }
        r.Pod(width, height, screen);
        r.Bytes(screenPixels);
        // Count's limit works because every counted element takes at least one byte in the file.
        blobs.resize(r.Count());
        for (auto& b : blobs) r.Bytes(b);
        textures.resize(r.Count());
        for (auto& t : textures) {
            r.Pod(t.id, t.width, t.height, t.minFilter, t.magFilter, t.wrapS, t.wrapT,
                  t.drawnInFrame);
            r.Bytes(t.rgba);
        }
        framebuffers.resize(r.Count());
        for (auto& f : framebuffers)
            r.Pod(f.id, f.colourIsTexture, f.colour, f.depthStencil, f.width, f.height);
        programs.resize(r.Count());
        for (auto& p : programs) {
            r.Pod(p.id);
            r.Str(p.vertex);
            r.Str(p.fragment);
            p.attributes.resize(r.Count());
            for (auto& [name, at] : p.attributes) {
                r.Str(name);
                r.Pod(at);
            }
        }
        events.resize(r.Count());
        for (auto& e : events) {
            r.Pod(e.kind, e.state, e.clearMask, e.clearColour, e.clearDepth, e.program, e.mode,
                  e.count, e.indexType, e.first, e.indexBlob);
            e.uniforms.resize(r.Count());
            for (auto& u : e.uniforms) {
                r.Str(u.name);
                r.Pod(u.type);
                // 16 words hold a mat4, the largest value recorded.
                u.words.resize(std::min<std::size_t>(r.Count(), 16));
                for (auto& word : u.words) r.Pod(word);
            }
            e.textures.resize(r.Count());
            for (auto& [unit, id] : e.textures) r.Pod(unit, id);
            e.attributes.resize(r.Count());
            for (auto& a : e.attributes) r.Pod(a);
        }
        if (!r.ok) error = path + " is cut short or damaged";
        return r.ok;
    }

  private:
    // Appends values in the machine's own byte order and sizes, so a record reads back only in a
    // build with the same layout.
    struct Writer {
        std::vector<std::uint8_t> out;
        // The comma fold runs left to right, so values land in the file in argument order.
        template <typename... T>
        void Pod(const T&... values) {
            (Raw(&values, sizeof values), ...);
        }
        void Raw(const void* p, std::size_t n) {
            const auto* b = static_cast<const std::uint8_t*>(p);
            out.insert(out.end(), b, b + n);
        }
        void U32(std::uint32_t v) { Pod(v); }
        void I32(std::int32_t v) { Pod(v); }
        void Bytes(const std::vector<std::uint8_t>& b) {
            Pod(static_cast<std::uint64_t>(b.size()));
            Raw(b.data(), b.size());
        }
        void Str(const std::string& s) {
            Pod(static_cast<std::uint64_t>(s.size()));
            Raw(s.data(), s.size());
        }
    };
    // Counterpart of Writer over a borrowed byte vector, which must outlive it. `at` never passes
    // in.size(), so in.size() - at cannot wrap.
    struct Reader {
        const std::vector<std::uint8_t>& in;
        std::size_t at = 0;
        bool ok = true;
        template <typename... T>
        void Pod(T&... values) {
            // Stops types that manage memory, such as std::string, from being overwritten byte by
            // byte.
            static_assert((std::is_trivially_copyable_v<T> && ...));
            (Raw(&values, sizeof values), ...);
        }
        void Raw(void* p, std::size_t n) {
            // With 10 bytes in the file and `at` = 8, a 4-byte read clears `ok`, fills the value
            // with zeros and leaves `at` at 8.
            if (!ok || in.size() - at < n) {
                ok = false;
                std::memset(p, 0, n);
                return;
            }
            std::memcpy(p, in.data() + at, n);
            at += n;
        }
        // A count no larger than what is left, so a damaged file cannot ask for huge arrays.
        std::size_t Count() {
            std::uint32_t n = 0;
            Pod(n);
            if (n > in.size() - at) ok = false;
            return ok ? n : 0;
        }
        // The limit is tested on all 64 bits before the cast, so a huge length cannot shrink into
        // a plausible one.
        std::size_t Size() {
            std::uint64_t n = 0;
            Pod(n);
            if (n > in.size() - at) ok = false;
            return ok ? static_cast<std::size_t>(n) : 0;
        }
        void Bytes(std::vector<std::uint8_t>& b) {
            b.resize(Size());
            Raw(b.data(), b.size());
        }
        void Str(std::string& s) {
            s.resize(Size());
            Raw(s.data(), s.size());
        }
    };
};

}  // namespace bench

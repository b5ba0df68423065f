/*
 * Uploads RGBA8 pictures to GL textures and owns the resulting ids. FromImage and CreateEmpty both
 * go through MakeStorage and build a Texture around the id only once that has succeeded; LoadFile
 * and SolidColour build on FromImage. Pictures are turned into bottom-first rows before they reach
 * GL, at creation and in Update alike. Both paths end with no 2D texture bound on the active unit,
 * so Bind has to come after them, not before.
 */
#include "engine/render/Texture.h"

#include <vector>

#include "engine/render/GlErrors.h"

namespace engine {
namespace {

// Rows bottom-first, the order GL expects for (0,0) at the bottom-left.
std::vector<std::uint8_t> BottomUpRows(const Image& image) {
    // The flip changes the image in place, so it is done on a copy and the caller's image keeps
    // its row order.
    Image copy = image;
    copy.FlipVertically();
    return std::move(copy.Pixels());
}

// Null pixels allocate storage without filling it. On failure id is 0 and nothing is left to
// delete, so a caller only has to pass the error on.
Status MakeStorage(int width, int height, const void* pixels, Texture::Filter filter,
                   Texture::Wrap wrap, GLuint& id) {
    glGenTextures(1, &id);
    if (id == 0) return Status::Failure("glGenTextures gave no texture");
    glBindTexture(GL_TEXTURE_2D, id);
    // kMipmapped falls to GL_LINEAR here, which then serves magnification; GL accepts mipmap
    // filters for minification only.
    const GLint f = filter == Texture::Filter::kNearest ? GL_NEAREST : GL_LINEAR;
    const bool mips = filter == Texture::Filter::kMipmapped;
    const GLint w = wrap == Texture::Wrap::kRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    // Rows are read as tightly packed whatever alignment was set before: with 8, a row of 3 pixels
    // (12 bytes) would be read as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    if (mips && pixels) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    // No Texture owns the id yet, so a failed upload has to delete it here or it would leak.
    if (!WASP_GL_CHECK("Texture upload")) {
        glDeleteTextures(1, &id);
        id = 0;
        return Status::Failure("GL rejected a " + std::to_string(width) + "x" +
                               std::to_string(height) + " texture");
    }
    return Status::Success();
}

}  // namespace

Texture::~Texture() { Release(); }

Texture::Texture(Texture&& other) noexcept
    : id_(other.id_), width_(other.width_), height_(other.height_), name_(std::move(other.name_)) {
    // With id 0 the source's destructor deletes nothing, which leaves one owner for the GL
    // texture.
    other.id_ = 0;
    other.width_ = other.height_ = 0;
}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        // The old texture goes before its id is overwritten. Without the self test above, this
        // would delete the texture being kept.
        Release();
        id_ = other.id_;
        width_ = other.width_;
        height_ = other.height_;
        name_ = std::move(other.name_);
        other.id_ = 0;
        other.width_ = other.height_ = 0;
    }
    return *this;
}

void Texture::Release() {
    // Id 0 makes no GL call, so default, moved-from and detached textures can be destroyed without
    // a context.
    if (id_ != 0) glDeleteTextures(1, &id_);
    id_ = 0;
}

Result<Texture> Texture::FromImage(const Image& image, Filter filter, Wrap wrap) {
    if (image.Empty()) return Result<Texture>::Failure("cannot upload an empty image");
    const auto rows = BottomUpRows(image);
    GLuint id = 0;
    auto made = MakeStorage(image.Width(), image.Height(), rows.data(), filter, wrap, id);
    if (!made) return Result<Texture>::Failure(made.Error());
    Texture t;
    t.id_ = id;
    t.width_ = image.Width();
    t.height_ = image.Height();
    return Result<Texture>::Success(std::move(t));
}

Result<Texture> Texture::LoadFile(const std::string& path, Filter filter, Wrap wrap) {
    auto image = Image::LoadFile(path);
    if (!image) return Result<Texture>::Failure(image.Error());
    auto tex = FromImage(image.Value(), filter, wrap);
    // FromImage does not know the path, so it is added to the message here.
    if (!tex) return Result<Texture>::Failure(tex.Error() + " ('" + path + "')");
    tex.Value().name_ = path;
    return tex;
}

Texture Texture::Detached(int width, int height, std::string name) {
    Texture t;
    // Sizes below 0 become 0, so -5 x 20 gives 0 x 20. The id stays 0, which makes Valid() false
    // and Update fail.
    t.width_ = width > 0 ? width : 0;
    t.height_ = height > 0 ? height : 0;
    t.name_ = std::move(name);
    return t;
}

Result<Texture> Texture::SolidColour(glm::u8vec4 colour) {
    return FromImage(Image(1, 1, colour), Filter::kNearest, Wrap::kRepeat);
}

Result<Texture> Texture::CreateEmpty(int width, int height, Filter filter) {
    if (width <= 0 || height <= 0) {
        return Result<Texture>::Failure("texture size " + std::to_string(width) + "x" +
                                        std::to_string(height) + " is not positive");
    }
    GLuint id = 0;
    auto made = MakeStorage(width, height, nullptr, filter, Wrap::kClamp, id);
    if (!made) return Result<Texture>::Failure(made.Error());
    Texture t;
    t.id_ = id;
    t.width_ = width;
    t.height_ = height;
    return Result<Texture>::Success(std::move(t));
}

Status Texture::Update(const Image& image) {
    if (id_ == 0) return Status::Failure("texture has no GPU storage");
    // The new pixels go into the existing storage, whose size is fixed, so another size is refused
    // before any GL call.
    if (image.Width() != width_ || image.Height() != height_) {
        return Status::Failure("texture update size mismatch");
    }
    const auto rows = BottomUpRows(image);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE,
                    rows.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!WASP_GL_CHECK("Texture::Update")) return Status::Failure("texture update failed");
    return Status::Success();
}

void Texture::Bind(int unit) const {
    // The chosen unit stays active afterwards: after Bind(2), the next upload binds and then
    // clears the 2D texture of unit 2.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, id_);
}

}  // namespace engine

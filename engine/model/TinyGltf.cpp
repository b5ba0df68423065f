// The glTF reader's implementation, compiled once. Images are decoded by the engine's own
// image loader (see GltfImporter), so the reader's copies of the image codecs stay out.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>

// The reader's default image hooks, which its constructor names; the importer always sets
// its own decoder and never writes.
namespace tinygltf {

bool LoadImageData(Image*, const int index, std::string* err, std::string*, int, int,
                   const unsigned char*, int, void*) {
    if (err) *err += "image " + std::to_string(index) + ": no image decoder\n";
    return false;
}

bool WriteImageData(const std::string*, const std::string*, const Image*, bool, std::string*,
                    void*) {
    return false;
}

}  // namespace tinygltf

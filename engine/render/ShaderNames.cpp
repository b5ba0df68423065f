/*
 * Maps the shader names found in material files to built-in names, ignoring case, and tells asset
 * paths from plain names.
 */
#include "engine/render/ShaderNames.h"

#include <cctype>

#include "engine/render/BuiltinShaders.h"

namespace engine {

std::string ShaderNames::Canonical(std::string_view name) {
    std::string lower;
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes; hence the cast.
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Alias {
        const char* alias;
        const char* builtin;
    };
    static const Alias kAliases[] = {
        {"unlit", BuiltinShaders::kUnlit},
        {"lit", BuiltinShaders::kLit},
        {"transparent", BuiltinShaders::kTransparent},
        {"tint", BuiltinShaders::kTint},
        {"ui", BuiltinShaders::kUi},
        {"lens_distortion", BuiltinShaders::kLensDistortion},
        {"lensdistortion", BuiltinShaders::kLensDistortion},
        {"blit", BuiltinShaders::kBlit},
    };
    for (const Alias& a : kAliases)
        if (lower == a.alias) return a.builtin;
    // Returns the name as written, not the lowered copy: "LIT" finds its alias, but "Shaders/X"
    // keeps its capitals.
    return std::string(name);
}

bool ShaderNames::IsAssetPath(std::string_view name) {
    // A slash is the whole test, so "shaders/x" passes and "lit" does not; no file is looked for.
    return name.find('/') != std::string_view::npos;
}

}  // namespace engine

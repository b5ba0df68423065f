/*
 * Stores shader sources by name and builds each program when Get first asks for it, keeping either
 * the program or its error.
 */
#include "engine/render/ShaderLibrary.h"

#include "engine/render/BuiltinShaders.h"
#include "engine/render/GlErrors.h"

namespace engine {

void ShaderLibrary::Register(const std::string& name, std::string vertexSource,
                             std::string fragmentSource) {
    Entry& e = entries_[name];
    e.vertex = std::move(vertexSource);
    e.fragment = std::move(fragmentSource);
    e.built = false;
    // Deletes the GL program built from the old sources, if any.
    e.program = ShaderProgram{};
    e.error.clear();
    ++generation_;
}

Result<ShaderProgram*> ShaderLibrary::Get(const std::string& name) {
    using R = Result<ShaderProgram*>;
    auto it = entries_.find(name);
    if (it == entries_.end()) {
        // Reached only when the name has no entry, so sources registered under a built-in name win
        // over the built-in ones. Registering here raises the generation too.
        const ShaderSource* builtin = BuiltinShaders::Find(name);
        if (!builtin) return R::Failure("no shader named '" + name + "'");
        Register(name, builtin->vertex, builtin->fragment);
        it = entries_.find(name);
    }
    Entry& e = it->second;
    if (!e.built) {
        // Set before building, so a failure is remembered and logged once, until Register clears
        // it.
        e.built = true;
        auto program = ShaderProgram::Build(name, e.vertex, e.fragment);
        if (program) {
            e.program = program.TakeValue();
        } else {
            e.error = program.Error();
            gl::Log(e.error);
        }
    }
    if (!e.error.empty()) return R::Failure(e.error);
    return R::Success(&e.program);
}

}  // namespace engine

#pragma once

namespace engine {
class TypeRegistry;
}

namespace ride {

// Every component type of the ride, for scene data, clips and calls by name.
void RegisterTypes(engine::TypeRegistry& registry);

}  // namespace ride

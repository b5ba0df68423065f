#pragma once

namespace engine {
class TypeRegistry;
}

namespace app {

// Every component type of the system, each subsystem's own list: what the player's scenes may
// name. Fixtures and benchmarks of whole scenes use the same call.
void RegisterAllTypes(engine::TypeRegistry& registry);

}  // namespace app

#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class TypeRegistry;
class AssetStore;
class Runtime;

// One part of the engine (or of a layer above it) as a run sees it: the component types and
// asset loaders it brings, and the services and frame hooks it installs. A run is built from
// a list of modules; their services are made in list order when the run is built, so a module
// comes after the ones it uses, and within one frame step hooks run in list order.
class Module {
  public:
    virtual ~Module() = default;
    virtual std::string_view Name() const = 0;
    virtual void RegisterTypes(TypeRegistry&) const {}
    virtual void RegisterLoaders(AssetStore&) const {}
    // Makes the module's services (Runtime::Install), which add their frame hooks.
    virtual void Install(Runtime&) const {}
};

using ModuleList = std::vector<std::shared_ptr<const Module>>;

}  // namespace engine

/*
 * Ties the service components to the names under which the engine's registry knows them; each name
 * must match its class.
 */
#include "service/RegisterTypes.h"

#include "engine/core/TypeBuilder.h"
#include "service/Analitycs.h"
#include "service/HttpRequestChain.h"
#include "service/ZelkorAPI.h"

namespace service {

void RegisterTypes(engine::TypeRegistry& registry) {
    registry.Register<ZelkorAPI>("ZelkorAPI");
    registry.Register<Analitycs>("Analitycs");
    registry.Register<HttpRequestChain>("HttpRequestChain");
}

}  // namespace service

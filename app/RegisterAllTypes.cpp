/*
 * Passes the caller's registry by reference through seven subsystem lists in a fixed order, vr
 * first and ui last; it is filled in place and nothing is returned.
 */
#include "app/RegisterAllTypes.h"

#include "baked/RegisterTypes.h"
#include "events/RegisterTypes.h"
#include "localization/RegisterTypes.h"
#include "ride/RegisterTypes.h"
#include "service/RegisterTypes.h"
#include "ui/RegisterTypes.h"
#include "vr/RegisterTypes.h"

namespace app {

void RegisterAllTypes(engine::TypeRegistry& registry) {
    vr::RegisterTypes(registry);
    baked::RegisterTypes(registry);
    ride::RegisterTypes(registry);
    service::RegisterTypes(registry);
    events::RegisterTypes(registry);
    localization::RegisterTypes(registry);
    ui::RegisterTypes(registry);
}

}  // namespace app

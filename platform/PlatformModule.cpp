/*
 * Installs the platform services into the runtime one after another, with head tracking ahead of
 * the Java bridge that reads it.
 */
#include "platform/PlatformModule.h"

#include "engine/core/Runtime.h"
#include "platform/UrlHandler.h"
#include "platform/ads/AdvertService.h"
#include "platform/headpose/HeadTracking.h"
#include "platform/java/JavaBridge.h"

namespace platform {

void PlatformModule::Install(engine::Runtime& runtime) const {
    runtime.Install<HeadTracking>();
    runtime.Install<JavaBridge>();
    runtime.Install<UrlHandler>();
    runtime.Install<AdvertService>();
}

}  // namespace platform

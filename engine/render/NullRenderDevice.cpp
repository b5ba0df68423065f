/*
 * Both calls fail with a message, since there is no picture to hand out here.
 */
#include "engine/render/NullRenderDevice.h"

namespace engine {

Result<RenderTarget*> NullRenderDevice::AcquireImage(int, int) {
    return Status::Failure("the renderer has no GPU");
}

Status NullRenderDevice::StartFrameRead(std::uint64_t, int&, int&) {
    return Status::Failure("the renderer has no GPU");
}

}  // namespace engine

#include "engine/render/NullRenderDevice.h"

namespace engine {

RenderTarget* NullRenderDevice::AcquireImage(int, int, std::string& error) {
    error = "the renderer has no GPU";
    return nullptr;
}

Status NullRenderDevice::StartFrameRead(std::uint64_t, int&, int&) {
    return Status::Failure("the renderer has no GPU");
}

}  // namespace engine

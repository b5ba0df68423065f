#include "baked/BakedTrack.h"

namespace baked {

BakedFramePosition BakedFrameAt(float now, float startTime, float deltaTime, size_t entries) {
    BakedFramePosition p;
    if (entries == 0 || !(deltaTime > 0.0f)) return p;
    float a = (now - startTime) / deltaTime;
    if (!(a >= 0.0f)) a = 0.0f;  // a clock behind the start (or NaN) reads as the first frame
    const float last = static_cast<float>(entries) - 1.0f;
    if (a >= last) a = static_cast<float>(entries) - 1.01f;
    if (a < 0.0f) a = 0.0f;  // a one-entry table
    p.numFrame = a;
    const float lower = std::floor(a);
    p.i0 = static_cast<size_t>(lower);
    p.i1 = std::min(static_cast<size_t>(std::ceil(p.numFrame)), entries - 1);
    p.f = a - lower;
    return p;
}

}  // namespace baked

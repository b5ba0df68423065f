/*
 * Numbers objects upward from 1 and clears the shared anchor on destruction, emptying weak
 * handles.
 */
#include "engine/core/Object.h"

namespace engine {

namespace {
uint64_t nextObjectId = 1;
}

Object::Object() : anchor_(std::make_shared<ObjectAnchor>()), id_(nextObjectId++) {
    anchor_->target = this;
}

Object::~Object() { anchor_->target = nullptr; }

}  // namespace engine

#pragma once

#include "engine/Engine.h"
#include "tests/engine_core/CoreFixture.h"

// CoreFixture with the engine's modules, null render and audio backends.
class EngineFixture : public CoreFixture {
  protected:
    engine::ModuleList Modules() const override { return engine::Engine::Modules(); }
};

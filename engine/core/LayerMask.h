/*
 * Keeps a set of layers as one bit each: a default mask holds all 32, and a layer outside 0..31 is
 * never shifted, giving an empty mask or false.
 */
#pragma once

#include <cstdint>

namespace engine {

// A set of layers (0..31) as bits.
struct LayerMask {
    uint32_t value = 0xFFFFFFFFu;

    static LayerMask None() { return LayerMask{0u}; }
    static LayerMask Of(int layer) {
        return LayerMask{layer >= 0 && layer < 32 ? 1u << layer : 0u};
    }
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    friend bool operator==(LayerMask a, LayerMask b) { return a.value == b.value; }
};

}  // namespace engine

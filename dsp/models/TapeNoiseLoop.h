#pragma once

#include <cstdint>

// The echo model's looped recording of tape noise: signed 16-bit samples at
// 44100 Hz, generated at build time by tools/tape_noise.
constexpr int kTapeNoiseLoopLength = 76709;
constexpr float kTapeNoiseLoopRate = 44100.0f;
extern const std::int16_t kTapeNoiseLoop[kTapeNoiseLoopLength];

#pragma once

/** A block-rate low-frequency oscillator for modulated delays: one value per
    32 samples from a wrapping signed 32-bit phase (-2^31 .. 2^31 - 1 is one
    cycle), with seven waveforms: 0 triangle, 1 square, 2 sawtooth, 3 sine,
    4 sample and hold (a new value from the library's shared noise generator at
    each zero crossing of the phase), 5 triangle skewed by shape, 6 a blend of
    cosine and triangle by shape. The rate is free in Hz or tempo-synced to a
    cycle of syncBars bars of four beats.

    The phase step is period x 4294901760 x rate: the scale is 2^32 - 65536,
    a hair short of a full turn per second. */
struct DelayLFO
{
    float updateRate = 1378.125f;
    float updatePeriod = 32.0f / 44100.0f;
    int waveform = 0;
    float rate = 1.0f;
    float syncBars = 1.0f;
    float tempo = 120.0f;
    float shape = 0.5f;
    bool tempoSync = false;
    int increment = 3116482;
    int skewThreshold = 0;
    float startPhase = 0.0f;
    float heldRandom = 0.0f;
    float riseSlope = 1.0f;
    float riseOffset = 0.0f;
    float fallSlope = -1.0f;
    float fallOffset = 1.0f;
    int phase = static_cast<int>(0x80008000u);

    DelayLFO() noexcept;

    void configure(int waveformIndex, float rateHz, float shapeAmount) noexcept;
    void setRate(float hz) noexcept;
    void setSyncBars(float bars) noexcept;
    void setSampleRate(float sampleRate) noexcept;
    /** x in 0..1 of a cycle; runs one update and returns its value. */
    float setStartPhase(float x) noexcept;
    void recomputeIncrement() noexcept;
    /** The value at the current phase, then one phase step. */
    float update() noexcept;
};

#pragma once

/** The stage logic of an attack-hold-decay-sustain-release envelope. Levels
    are kept minus 1 (-1 is silence, 0 full level); lengths are in update
    steps. Each stage entry sets the stage's per-step change and its length;
    the owner applies change once per step (a factor in the attack, an
    addend otherwise) and enters the next stage when remaining runs out.
    A stage of length 0 or less is skipped. */
struct EnvelopeGenerator
{
    static constexpr int kAttack = 0;
    static constexpr int kHold = 1;
    static constexpr int kDecay = 2;
    static constexpr int kSustain = 3;
    static constexpr int kRelease = 4;
    static constexpr int kForever = 100000000;

    int attack = 0;
    int hold = 0;
    int decay = 0;
    int release = 0;
    float sustain = 0.0f;
    int stage = kSustain;
    int remaining = kForever;
    float change = 0.0f;
    float value = -1.0f;

    /** Attack from two thirds below full level; the distance to full level
        shrinks by 60 dB over the attack. */
    void start() noexcept;
    void enterHold() noexcept;
    void enterDecay() noexcept;
    void enterSustain() noexcept;
    void enterRelease() noexcept;
    void stop() noexcept;
};

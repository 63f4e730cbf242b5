#pragma once

class TEffect;

// The vocal strip's delay section drives a BinsonEchorec through its
// parameter indices; both calls are allocation free, so they run inside the
// strip's setParameter.

constexpr int kSillanDelayModels = 7;

/** Sends delay voicing `model` (clamped to 0..6) to the echo: feedback,
    selector, the play and record switches of both head sets, the second
    time multiplier, tone, stereo mode, wow, both EQ bands, the stereo
    display switch and noise, in the echo's parameter order. */
void applySillanDelayVoicing(TEffect& echo, int model) noexcept;

/** The echo settings the strip starts with (after voicing 0): mix 4, time
    0.33 s, the fourth heads of both sets playing and recording, no feedback,
    flat EQ and tone. */
void applySillanEchoStartSettings(TEffect& echo) noexcept;

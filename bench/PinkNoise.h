#pragma once

#include <vector>

/** Fills the channel with pink noise around -12 dBFS RMS (three first-order sections over the
    white source, which gives uniform values in -1..1 one call at a time). */
template <typename White> void fillPinkNoise(std::vector<float>& channel, White&& white)
{
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    for (auto& x : channel)
    {
        const float w = white();
        b0 = 0.99765f * b0 + w * 0.0990460f;
        b1 = 0.96300f * b1 + w * 0.2965164f;
        b2 = 0.57000f * b2 + w * 1.0526913f;
        x = 0.1f * (b0 + b1 + b2 + w * 0.1848f);
    }
}

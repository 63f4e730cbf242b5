/*
 * Smooths each channel in place with a recursive first-order filter that picks its coefficients
 * anew for every sample. The last input and output are carried between blocks in the channel, so
 * consecutive blocks join without a break. init leaves the smoother bypassed until bypassed is set
 * to 0.
 */
#include "dsp/dynamics/AsymmetricSmoother.h"

void AsymmetricSmoother::init() noexcept
{
    for (Channel& channel : channels)
    {
        channel.rising.reset();
        channel.falling.reset();
        resetChannel(channel);
    }
    risingSetting = kInitialSetting;
    fallingSetting = kInitialSetting;
    bypassed = 1;
}

void AsymmetricSmoother::resetChannel(Channel& channel) noexcept
{
    channel.x1 = 0.0f;
    channel.y1 = 0.0f;
}

void AsymmetricSmoother::process(float* channel0, float* channel1) noexcept
{
    if (bypassed != 0)
        return;
    // With channelCount 1 the second pointer is never read.
    filter_(channels[0], channel0);
    if (channelCount > 1)
        filter_(channels[1], channel1);
}

void AsymmetricSmoother::filter_(Channel& channel, float* samples) noexcept
{
    const FirstOrderSection& up = channel.rising;
    const FirstOrderSection& down = channel.falling;
    float x1 = channel.x1;
    float y1 = channel.y1;
    for (int i = 0; i < kBlockSize; ++i)
    {
        const float x = samples[i];
        // Comparing with the previous output, not the previous input, makes the direction follow
        // where the output has to move.
        const FirstOrderSection& s = x >= y1 ? up : down;
        const float y = s.b0 * x + s.b1 * x1 + s.a1 * y1;
        x1 = x;
        y1 = y;
        samples[i] = y;
    }
    channel.x1 = x1;
    channel.y1 = y1;
}

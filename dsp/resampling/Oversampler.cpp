/*
 * Raises a block to 2x or 4x the sample rate and brings it back. Upward, first doubles the input
 * and second doubles that again for 4x; downward, first halves a 4x signal and final makes the
 * last halving, with a scratch buffer between the two stages. Oversampler picks the path by factor
 * and stores the block's last four inputs in tail, so that restoreTail can take over from upsample
 * without a gap. The pair functions advance the same filter members as the single-channel calls.
 */
#include "dsp/resampling/Oversampler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

void UpsamplingChain::reset() noexcept
{
    std::fill(std::begin(upScratch), std::end(upScratch), 0.0f);
    first.reset();
    second.reset();
}

void UpsamplingChain::upsample4x(float* out, const float* in, int count) noexcept
{
    // upScratch holds the 2x intermediate of one block; longer runs go
    // through it a block at a time, which gives the same samples.
    while (count > 0)
    {
        // At most 32 inputs per pass keep the 2 * n intermediate samples within the 64 entries of
        // upScratch. A count of 80 runs as 32, 32 and 16; a count of 0 or less writes nothing.
        const int n = std::min(count, kBlockSize);
        first.upsampleFirst(upScratch, in, n);
        second.upsampleSecond(out, upScratch, 2 * n);
        in += n;
        out += 4 * n;
        count -= n;
    }
}

void UpsamplingChain::upsample2x(float* out, const float* in) noexcept
{
    first.upsampleFirst(out, in, kBlockSize);
}

void DownsamplingChain::reset() noexcept
{
    first.reset();
    final.reset();
}

void DownsamplingChain::downsample2x(float* out, const float* in) noexcept
{
    final.downsampleFinal(out, in, kBlockSize);
}

void DownsamplingChain::downsample4x(float* out, const float* in) noexcept
{
    // The downsamplers count output samples, while the upsamplers count inputs: 128 samples become
    // 2 * 32 = 64 in downScratch, then 32 in out.
    first.downsampleFirst(downScratch, in, 2 * kBlockSize);
    final.downsampleFinal(out, downScratch, kBlockSize);
}

void DownsamplingChain::decimate2x(float* out, const float* in) noexcept
{
    final.downsampleFinal(out, in, kBlockSize / 2);
}

void DownsamplingChain::decimate4x(float* out, const float* in) noexcept
{
    first.downsampleFirst(downScratch, in, kBlockSize / 2);
    final.downsampleFinal(out, downScratch, kBlockSize / 4);
}

void Oversampler::reset() noexcept
{
    up.reset();
    down.reset();
    std::fill(std::begin(latencyRing), std::end(latencyRing), 0.0f);
    std::fill(std::begin(tail), std::end(tail), 0.0f);
}

void Oversampler::upsample(float* out, const SampleBlock& in) noexcept
{
    std::memcpy(tail, in.data() + kBlockSize - 4, sizeof(tail));
    if (factor == 4)
        up.upsample4x(out, in);
    else
        up.upsample2x(out, in);
}

void Oversampler::downsample(SampleBlock& out, const float* in) noexcept
{
    if (factor == 4)
        down.downsample4x(out, in);
    else
        down.downsample2x(out, in);
}

void Oversampler::alignLatency(SampleBlock& block) noexcept
{
    // The block moves up by the delay and the ring's first entries fill the gap. The ring then
    // holds the block's last samples in the order the next call reads them: at factor 4 the last
    // four; otherwise the last three, then the one before them.
    float* x = block.data();
    const int delay = latencySamples();
    float last[4];
    // The last samples are saved first because the move overwrites the end of the block.
    std::memcpy(last, x + kBlockSize - 4, sizeof(last));
    std::memmove(x + delay, x, sizeof(float) * static_cast<std::size_t>(kBlockSize - delay));
    std::memcpy(x, latencyRing, sizeof(float) * static_cast<std::size_t>(delay));
    // With a delay of 3 the ring becomes last[1], last[2], last[3], last[0], so the three entries
    // copied by the next call start with the oldest sample still owed.
    for (int i = 0; i < 4; ++i)
        latencyRing[i] = last[(i + 4 - delay) & 3];
}

void Oversampler::restoreTail(SampleBlock& out, const SampleBlock& in) noexcept
{
    const int delay = latencySamples();
    float newTail[4];
    // out may be the same block as in, so the new tail is saved before any write, and the loop
    // below runs downward so that x[i - delay] is read before it is overwritten.
    std::memcpy(newTail, in.data() + kBlockSize - 4, sizeof(newTail));
    float* y = out.data();
    const float* x = in.data();
    for (int i = kBlockSize - 1; i >= delay; --i)
        y[i] = x[i - delay];
    // At delay 3 this takes tail[1] to tail[3], at delay 4 the whole tail. It has to precede the
    // update of tail below.
    for (int i = 0; i < delay; ++i)
        y[i] = tail[4 - delay + i];
    std::memcpy(tail, newTail, sizeof(tail));
    up.reset();
    down.reset();
    std::fill(std::begin(latencyRing), std::end(latencyRing), 0.0f);
}

void upsamplePair(Oversampler& left, Oversampler& right, float* outLeft, float* outRight,
                  const SampleBlock& inLeft, const SampleBlock& inRight) noexcept
{
    // The paired filters take both channels through the same stages, so unequal factors fall back
    // to separate calls.
    if (left.factor != right.factor)
    {
        left.upsample(outLeft, inLeft);
        right.upsample(outRight, inRight);
        return;
    }
    // The paired path does not go through Oversampler::upsample, so the tails are stored here for
    // a later restoreTail.
    std::memcpy(left.tail, inLeft.data() + kBlockSize - 4, sizeof(left.tail));
    std::memcpy(right.tail, inRight.data() + kBlockSize - 4, sizeof(right.tail));
    UpsamplingChain& l = left.up;
    UpsamplingChain& r = right.up;
    if (left.factor == 4)
    {
        upsampleFirstAndSecondPair(l.first, r.first, l.second, r.second, outLeft, outRight, inLeft.data(),
                                   inRight.data(), kBlockSize);
    }
    else
    {
        upsampleFirstPair(l.first, r.first, outLeft, outRight, inLeft.data(), inRight.data(), kBlockSize);
    }
}

void downsamplePair(Oversampler& left, Oversampler& right, SampleBlock& outLeft, SampleBlock& outRight,
                    const float* inLeft, const float* inRight) noexcept
{
    if (left.factor != right.factor)
    {
        left.downsample(outLeft, inLeft);
        right.downsample(outRight, inRight);
        return;
    }
    DownsamplingChain& l = left.down;
    DownsamplingChain& r = right.down;
    if (left.factor == 4)
    {
        downsampleFirstAndFinalPair(l.first, r.first, l.final, r.final, outLeft.data(), outRight.data(),
                                    inLeft, inRight, kBlockSize);
    }
    else
    {
        downsampleFinalPair(l.final, r.final, outLeft.data(), outRight.data(), inLeft, inRight, kBlockSize);
    }
}

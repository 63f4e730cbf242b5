#pragma once

#include "dsp/blocks/SampleBlock.h"
#include "dsp/resampling/HalfbandFilters.h"
#include "dsp/resampling/Interpolator4Tap.h"
#include "dsp/spectral/PartitionedConvolution.h"

#include <atomic>
#include <cstddef>
#include <memory>

/** One channel convolved with one impulse response. Above 48 kHz it convolves
    at half the rate, between a half-band decimator and the 4-tap
    interpolator; an impulse recorded at another rate is resampled to the rate
    the engine runs at, and scaled by the rate ratio so its gain stays. */
class ConvolutionEngine
{
public:
    ConvolutionEngine();

    /** Allocates; returns false when the impulse cannot be laid out. */
    bool loadImpulse(float sampleRate, float impulseRate, const float* impulse, int length);
    void reset() noexcept;
    void process(SampleBlock& out, const SampleBlock& in) noexcept;

    int factor() const noexcept { return factor_; }
    /** Samples of the impulse after resampling. */
    int length() const noexcept { return convolution_.length(); }
    const PartitionedConvolution& convolution() const noexcept { return convolution_; }

private:
    alignas(16) float scratch_[kBlockSize] = {};
    PartitionedConvolution convolution_;
    Interpolator4Tap interpolator_;
    HalfbandDownsampler decimator_;
    int factor_ = 1;
};

/** A single-producer single-consumer ring of pointers, wait-free on both
    ends; push fails when full. */
template <typename T, std::size_t Capacity> class PointerRing
{
public:
    bool push(T* item) noexcept
    {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == Capacity)
            return false;
        items_[tail % Capacity] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    T* pop() noexcept
    {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire))
            return nullptr;
        T* item = items_[head % Capacity];
        head_.store(head + 1, std::memory_order_release);
        return item;
    }

private:
    T* items_[Capacity] = {};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

/** Mono or stereo convolution with a stored impulse response that switches
    impulses without clicks: every load builds a fresh pair of engines (one per
    channel) and the playing pair crossfades linearly into it.

    Threads: loadImpulse runs on any one thread other than the audio thread
    (or on it before audio starts): it builds the pair there, hands it to the
    audio thread through a lock-free mailbox and frees the pairs the audio
    thread has retired. processBlock takes newly built pairs at its start and
    never allocates or frees; a pair it retires travels back through a second
    lock-free ring. setSampleRate, setCrossfadeTime and getCrossfadePosition may
    be called from any thread. reset runs on the processing thread or while no
    audio runs and frees nothing; release and destruction run while no audio
    runs.

    States: no pair yet (pass-through), one pair playing, crossfading (with at
    most one pair waiting; a newer load replaces the waiting one). Loads that
    arrive before the first processed block replace the playing pair at once.
    Engines only ever run at the rate they were built for: after a change of
    rate the old pairs fall silent, a pair built for an earlier rate is
    dropped, and the first pair built for the new rate plays at once, without
    a crossfade. */
class ImpulseConvolver
{
public:
    static constexpr int kNoEngines = -1;
    static constexpr int kPlaying = 0;
    static constexpr int kCrossfading = 1;

    ImpulseConvolver() = default;
    ~ImpulseConvolver();
    ImpulseConvolver(const ImpulseConvolver&) = delete;
    ImpulseConvolver& operator=(const ImpulseConvolver&) = delete;

    /** Engines built later use the rate; existing ones keep theirs. */
    void setSampleRate(float rate, int channels) noexcept;
    void setCrossfadeTime(float seconds) noexcept;

    /** impulse[0] left, impulse[1] right (read only when stereo). An impulse
        shorter than 32 samples becomes 32 zeros. Returns false when the pair
        could not be built or too many loads wait for the audio thread. */
    bool loadImpulse(const float* const impulse[2], int length, float impulseRate);

    /** One block per channel; in and out may be the same blocks. */
    void processBlock(SampleBlock* out, const SampleBlock* in) noexcept;

    /** Jumps to the newest pair and clears its signal history. */
    void reset() noexcept;
    /** Frees every engine; the convolver then passes audio through. */
    void release() noexcept;

    float getCrossfadePosition(int which) const noexcept
    {
        return which == 0 ? crossfadePosition_.load(std::memory_order_relaxed) : 0.0f;
    }
    int state() const noexcept { return state_; }

private:
    struct EnginePair
    {
        ConvolutionEngine engine[2];
        float sampleRate = 0.0f; // the rate the engines were built for
    };

    static constexpr std::size_t kMailboxSize = 8;
    // Every pair alive is playing, fading in, waiting or in the mailbox, so
    // the retired ring can never fill.
    static constexpr std::size_t kRetiredSize = 16;

    void updateStep_() noexcept;
    void install_(EnginePair* pair) noexcept;
    bool isStale_(const EnginePair* pair) const noexcept;
    void retire_(EnginePair*& pair) noexcept;
    void collectRetired_() noexcept;

    std::atomic<float> sampleRate_{1.0f};
    std::atomic<int> channels_{1};
    int state_ = kNoEngines;
    std::atomic<float> crossfadeTime_{0.2f};
    std::atomic<float> crossfadePosition_{0.0f};
    std::atomic<float> crossfadeStep_{0.005f};
    SampleBlock temporary_;
    bool idle_ = true;
    EnginePair* current_ = nullptr;
    EnginePair* incoming_ = nullptr;
    EnginePair* queued_ = nullptr;
    PointerRing<EnginePair, kMailboxSize> mailbox_;
    PointerRing<EnginePair, kRetiredSize> retired_;
};

#pragma once

#include "dsp/blocks/AlignedFloatBuffer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include <semaphore.h>

class ImpulseConvolver;

/** The reverb-time trim of a long stored response, in place on both
    channels: with c = clamp(factor, 0.1, 2) / 2 it keeps the first
    L = trunc(c x length) samples and weights sample f + i, from
    f = trunc(c^2 / 2 x length) on, by ((N - i) / N)^m with N = L - f and
    m = min(2, 3 (1 - c) + 0.5). Short rows (0 to 14) are kept whole. Returns
    the length to load. */
int trimSillanSpaceImpulse(float* left, float* right, int length, int row, float factor) noexcept;

/** Builds the vocal strip's space responses on a worker thread of its own and
    hands them to an ImpulseConvolver, so that choosing a row or a reverb time
    on the audio thread only posts the wish.

    request() stores the wished row, reverb-time factor, rate and channel count
    in one atomic word each and wakes the worker through a POSIX semaphore: no
    lock, no allocation, safe on the audio thread. The worker always builds the
    newest wish (requests made while it works are merged), decodes the row into
    buffers it allocated at construction for the longest row, trims it in place
    and calls ImpulseConvolver::loadImpulse, which allocates the engines there
    and crossfades on the audio thread. The worker is the only caller of
    loadImpulse. A wish that fails to build (a malformed table, no memory)
    leaves the playing response and is not retried until the wish changes. */
class SillanImpulseLoader
{
public:
    /** Starts the worker; allocates the decode buffers. */
    explicit SillanImpulseLoader(ImpulseConvolver& convolver);
    /** Stops and joins the worker; call while no audio runs. */
    ~SillanImpulseLoader();
    SillanImpulseLoader(const SillanImpulseLoader&) = delete;
    SillanImpulseLoader& operator=(const SillanImpulseLoader&) = delete;

    /** Posts a wish; any thread, audio thread included. Rows outside 0..24
        are refused (false, nothing posted). */
    bool request(int row, float factor, float sampleRate, int channels) noexcept;

    /** Blocks until every wish posted before the call is built or has failed,
        at most timeoutSeconds; true when the newest wish is what the
        convolver was given. Never on the audio thread. */
    bool finish(double timeoutSeconds);

    /** What the convolver was last given (the newest successful build). */
    int loadedRow() const noexcept { return loadedRow_.load(std::memory_order_acquire); }
    /** Samples per channel of that row as stored. */
    int loadedLength() const noexcept { return loadedLength_.load(std::memory_order_acquire); }
    /** Samples per channel handed to the convolver (after the trim). */
    int loadedImpulseLength() const noexcept { return loadedImpulseLength_.load(std::memory_order_acquire); }
    /** Builds that reached the convolver since construction. */
    int loadCount() const noexcept { return loadCount_.load(std::memory_order_acquire); }

private:
    struct Wish
    {
        int row = -1;
        float factor = 1.0f;
        float sampleRate = 0.0f;
        int channels = 0;

        bool operator==(const Wish& other) const noexcept
        {
            return row == other.row && factor == other.factor && sampleRate == other.sampleRate &&
                   channels == other.channels;
        }
    };

    void run_();
    Wish wish_() const noexcept;
    bool build_(const Wish& wish);

    ImpulseConvolver& convolver_;
    AlignedFloatBuffer left_;
    AlignedFloatBuffer right_;

    std::atomic<int> wishedRow_{-1};
    std::atomic<float> wishedFactor_{1.0f};
    std::atomic<float> wishedRate_{0.0f};
    std::atomic<int> wishedChannels_{0};
    std::atomic<std::uint32_t> posted_{0};
    std::atomic<std::uint32_t> handled_{0};
    std::atomic<bool> stopping_{false};

    std::atomic<int> loadedRow_{-1};
    std::atomic<int> loadedLength_{0};
    std::atomic<int> loadedImpulseLength_{0};
    std::atomic<int> loadCount_{0};
    std::atomic<bool> newestBuilt_{false};

    // Worker-side record of the last wish built or refused.
    Wish built_;
    Wish refused_;

    sem_t wake_;
    std::mutex handledMutex_;
    std::condition_variable handledChanged_;
    std::thread worker_;
};

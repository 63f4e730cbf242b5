#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include <semaphore.h>

class ImpulseConvolver;

/** The reverb-time factors the trim accepts; others are clamped. */
constexpr float kSillanSpaceShortestFactor = 0.1f;
constexpr float kSillanSpaceLongestFactor = 2.0f;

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
    buffers of its length, trims it in place and calls
    ImpulseConvolver::loadImpulse, which builds the engines there and
    crossfades on the audio thread; the decoded buffers are freed after it. The worker is the only caller of
    loadImpulse. A wish that fails to build (a malformed table, no memory)
    leaves the playing response and is not retried until the wish changes.

    Built responses wait in the convolver's mailbox until the audio thread
    starts a block. The owner reports its blocks (noteBlockProcessed); once
    kMaxWaitingResponses responses may still wait, the worker defers the
    newest wish and the audio thread wakes it with each block until the
    mailbox has been emptied, so a burst of changes before audio starts
    neither fills the mailbox nor loses the newest wish. */
class SillanImpulseLoader
{
public:
    /** Starts the worker. */
    explicit SillanImpulseLoader(ImpulseConvolver& convolver);
    /** Stops and joins the worker; call while no audio runs. */
    ~SillanImpulseLoader();
    SillanImpulseLoader(const SillanImpulseLoader&) = delete;
    SillanImpulseLoader& operator=(const SillanImpulseLoader&) = delete;

    /** Posts a wish; any thread, audio thread included. Rows outside 0..24
        are refused (false, nothing posted); the factor is clamped to
        0.1..2 (1 when not finite) and ignored for short rows. */
    bool request(int row, float factor, float sampleRate, int channels) noexcept;

    /** Blocks, at most timeoutSeconds, until the newest wish posted before
        the call is built or has failed, or is deferred while no audio runs;
        true when it is what the convolver was given. Never on the audio
        thread of a real-time render. */
    bool finish(double timeoutSeconds);
    /** Whether a wish posted so far is not yet built, refused or failed; any
        thread, lock-free. */
    bool hasOutstandingWish() const noexcept;

    /** The owner's audio thread, after each ImpulseConvolver::processBlock or
        reset. */
    void noteBlockProcessed() noexcept;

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

        /** A response built for this wish serves the other (a stereo pair plays mono too). */
        bool serves(const Wish& other) const noexcept
        {
            return row == other.row && factor == other.factor && sampleRate == other.sampleRate &&
                   channels >= other.channels;
        }
    };

    enum class Outcome
    {
        built,
        refused,
        deferred,
    };

    // Below the convolver's mailbox of 8, which must never fill.
    static constexpr int kMaxWaitingResponses = 6;

    void run_();
    Wish wish_() const noexcept;
    bool build_(const Wish& wish);

    ImpulseConvolver& convolver_;

    std::atomic<int> wishedRow_{-1};
    std::atomic<float> wishedFactor_{1.0f};
    std::atomic<float> wishedRate_{0.0f};
    std::atomic<int> wishedChannels_{0};
    std::atomic<std::uint32_t> posted_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint32_t> blocksProcessed_{0};
    std::atomic<bool> deferring_{false};
    std::atomic<std::uint32_t> handledCount_{0}; // handled_, readable without the lock

    // What the worker made of the newest wish it handled (guarded by handledMutex_).
    std::uint32_t handled_ = 0;
    Outcome outcome_ = Outcome::built;
    std::uint32_t deferredAtBlock_ = 0;

    std::atomic<int> loadedRow_{-1};
    std::atomic<int> loadedLength_{0};
    std::atomic<int> loadedImpulseLength_{0};
    std::atomic<int> loadCount_{0};

    // Worker-side: the last wish built or refused, and the built responses
    // that may still wait in the mailbox, oldest first, each with the block
    // count read just after it was pushed.
    Wish built_;
    Wish refused_;
    int waiting_ = 0;
    std::uint32_t blockAfterPush_[kMaxWaitingResponses] = {};

    sem_t wake_;
    std::mutex handledMutex_;
    std::condition_variable handledChanged_;
    std::thread worker_;
};

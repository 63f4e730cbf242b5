/*
 * Decodes, trims and loads stored impulse responses on a worker thread. request() publishes a wish
 * and posts the semaphore; run_ wakes, retires the responses the audio thread must have taken,
 * then builds, refuses or defers the newest wish. Posts and blocks are counted in wrapping 32-bit
 * counters, so their order is judged by signed differences. finish() and hasOutstandingWish()
 * compare the posted count with the handled one, and noteBlockProcessed() moves a deferred wish
 * onward.
 */
#include "dsp/models/SillanImpulseLoader.h"

#include "dsp/blocks/AlignedFloatBuffer.h"
#include "dsp/models/SillanSpaceImpulses.h"
#include "dsp/spectral/ImpulseConvolver.h"
#include "dsp/tables/SampleTableCodec.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <new>

int trimSillanSpaceImpulse(float* left, float* right, int length, int row, float factor) noexcept
{
    if (row <= kSillanSpaceLastShortRow)
        return length;
    // At factor 1 and length 176400, c is 0.5: 88200 samples are kept, the fade starts at 22050
    // and its exponent is 2. At factor 2, c is 1, so the whole response is kept and its second
    // half fades with exponent 0.5.
    const double c = static_cast<double>(
        std::min(kSillanSpaceLongestFactor, std::max(kSillanSpaceShortestFactor, factor)) * 0.5f);
    const int kept = static_cast<int>(static_cast<double>(length) * c);
    const int fadeStart = static_cast<int>(0.5 * c * c * static_cast<double>(length));
    const double exponent = std::min(2.0, 3.0 * (1.0 - c) + 0.5);
    const int fade = kept - fadeStart;
    for (int i = 0; i < fade; ++i)
    {
        const float weight = static_cast<float>(std::pow(static_cast<double>(fade - i) / fade, exponent));
        left[fadeStart + i] *= weight;
        right[fadeStart + i] *= weight;
    }
    return kept;
}

SillanImpulseLoader::SillanImpulseLoader(ImpulseConvolver& convolver) : convolver_(convolver)
{
    sem_init(&wake_, 0, 0);
    worker_ = std::thread([this] { run_(); });
}

SillanImpulseLoader::~SillanImpulseLoader()
{
    // The flag goes up before the post, so the wake it causes finds it set. A build in progress is
    // finished first, and the semaphore may be destroyed only after the join.
    stopping_.store(true, std::memory_order_release);
    sem_post(&wake_);
    worker_.join();
    sem_destroy(&wake_);
}

bool SillanImpulseLoader::request(int row, float factor, float sampleRate, int channels) noexcept
{
    if (row < 0 || row >= kSillanSpaceImpulseCount)
        return false;
    // The factor shapes long rows only; a short row's wish does not depend on it.
    if (row <= kSillanSpaceLastShortRow || !std::isfinite(factor))
        factor = 1.0f;
    // Clamped here as well as in the trim, so that wishes for 3 and for 2 compare equal and the
    // second causes no rebuild.
    factor = std::clamp(factor, kSillanSpaceShortestFactor, kSillanSpaceLongestFactor);
    wishedRow_.store(row, std::memory_order_relaxed);
    wishedFactor_.store(factor, std::memory_order_relaxed);
    wishedRate_.store(sampleRate, std::memory_order_relaxed);
    wishedChannels_.store(std::clamp(channels, 1, 2), std::memory_order_relaxed);
    // The release increment publishes the four relaxed stores to the worker, which acquires the
    // count before reading them.
    posted_.fetch_add(1, std::memory_order_release);
    sem_post(&wake_);
    return true;
}

bool SillanImpulseLoader::finish(double timeoutSeconds)
{
    const std::uint32_t target = posted_.load(std::memory_order_acquire);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(timeoutSeconds));
    std::unique_lock<std::mutex> lock(handledMutex_);
    for (;;)
    {
        // Wrapping counters: the difference is what is still outstanding.
        const bool handled = static_cast<std::int32_t>(handled_ - target) >= 0;
        if (handled && outcome_ != Outcome::deferred)
            return outcome_ == Outcome::built;
        // While audio runs, a deferral is not final: the next block wakes the worker again, so the
        // wait goes on.
        if (handled && blocksProcessed_.load(std::memory_order_acquire) == deferredAtBlock_)
            return false; // deferred, and no audio has run since
        // Audio wakes the worker without notifying: look again every few milliseconds.
        const Clock::time_point next = std::min(deadline, Clock::now() + std::chrono::milliseconds(2));
        if (handledChanged_.wait_until(lock, next) == std::cv_status::timeout && Clock::now() >= deadline)
            return false;
    }
}

bool SillanImpulseLoader::hasOutstandingWish() const noexcept
{
    const std::uint32_t posted = posted_.load(std::memory_order_acquire);
    // A deferred wish already counts as handled, so the flag is what reports it as outstanding.
    return static_cast<std::int32_t>(handledCount_.load(std::memory_order_acquire) - posted) < 0 ||
           deferring_.load();
}

void SillanImpulseLoader::noteBlockProcessed() noexcept
{
    // Sequentially consistent with the worker's flag and recount, so that
    // either the worker sees this block or this block sees the flag.
    blocksProcessed_.fetch_add(1);
    if (deferring_.load())
        sem_post(&wake_);
}

SillanImpulseLoader::Wish SillanImpulseLoader::wish_() const noexcept
{
    Wish wish;
    wish.row = wishedRow_.load(std::memory_order_relaxed);
    wish.factor = wishedFactor_.load(std::memory_order_relaxed);
    wish.sampleRate = wishedRate_.load(std::memory_order_relaxed);
    wish.channels = wishedChannels_.load(std::memory_order_relaxed);
    return wish;
}

void SillanImpulseLoader::run_()
{
    for (;;)
    {
        while (sem_wait(&wake_) != 0 && errno == EINTR)
        {
        }
        if (stopping_.load(std::memory_order_acquire))
            return;
        // The audio thread empties the mailbox at the start of each block, so
        // the second block counted after a push has taken that response.
        const std::uint32_t blocks = blocksProcessed_.load(std::memory_order_acquire);
        int taken = 0;
        // A response pushed at count 10 is retired at 12, not 11: the block running during the
        // push may have emptied the mailbox before it and been counted after it.
        while (taken < waiting_ && static_cast<std::int32_t>(blocks - blockAfterPush_[taken]) >= 2)
            ++taken;
        std::copy(blockAfterPush_ + taken, blockAfterPush_ + waiting_, blockAfterPush_);
        waiting_ -= taken;

        // A wish torn by a post in progress is followed by that post's wake.
        const std::uint32_t seen = posted_.load(std::memory_order_acquire);
        const Wish wish = wish_();
        Outcome outcome = Outcome::built;
        if (built_.serves(wish))
            outcome = Outcome::built;
        else if (wish == refused_ || wish.row < 0)
            outcome = Outcome::refused;
        else if (waiting_ >= kMaxWaitingResponses)
            outcome = Outcome::deferred;
        else if (build_(wish))
        {
            built_ = wish;
            // A successful build forgets the refusal, so a wish that failed earlier is tried again
            // when it returns.
            refused_ = Wish{};
            // The count is read after the push, since blocks that ended during the build cannot
            // have taken this response.
            blockAfterPush_[waiting_++] = blocksProcessed_.load(std::memory_order_acquire);
        }
        else
        {
            refused_ = wish;
            outcome = Outcome::refused;
        }
        // Stored before handledCount_ is published, so hasOutstandingWish() cannot see a deferred
        // wish as counted with the flag still down.
        deferring_.store(outcome == Outcome::deferred);
        // A block counted before the flag was up did not wake us: look again.
        if (outcome == Outcome::deferred && blocksProcessed_.load() != blocks)
            sem_post(&wake_);
        {
            std::lock_guard<std::mutex> lock(handledMutex_);
            handled_ = seen;
            outcome_ = outcome;
            deferredAtBlock_ = blocks;
        }
        handledCount_.store(seen, std::memory_order_release);
        handledChanged_.notify_all();
    }
}

bool SillanImpulseLoader::build_(const Wish& wish)
{
    std::size_t words = 0;
    const std::uint32_t* table = sillanSpaceImpulseTable(wish.row, words);
    const int length = sillanSpaceImpulseLength(wish.row);
    if (table == nullptr || sampleTableLength(table, words) != length)
        return false;
    // The decoded row lives only while the engines are built from it.
    AlignedFloatBuffer left, right;
    try
    {
        left.allocate(static_cast<std::size_t>(length));
        right.allocate(static_cast<std::size_t>(length));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    if (decodeSampleTable(left.data(), right.data(), length, table, words) != SampleTableStatus::ok)
        return false;
    const int kept = trimSillanSpaceImpulse(left.data(), right.data(), length, wish.row, wish.factor);
    const float* const impulse[2] = {left.data(), right.data()};
    // The wish's rate and channel count are not passed on; they serve to make a changed wish
    // compare unequal, so that the response is loaded again.
    if (!convolver_.loadImpulse(impulse, kept, kSillanSpaceImpulseRate))
        return false;
    // The lengths go first and the row is stored with release, so a reader that sees the new row
    // sees lengths at least as new.
    loadedLength_.store(length, std::memory_order_relaxed);
    loadedImpulseLength_.store(kept, std::memory_order_relaxed);
    loadedRow_.store(wish.row, std::memory_order_release);
    loadCount_.fetch_add(1, std::memory_order_release);
    return true;
}

/*
 * Convolves a stream with a long impulse by cutting it into segments whose partitions grow with
 * their distance from the start. PartitionedConvolution plans the slices, gives each segment its
 * part of the impulse and sums the segment outputs for every block. A segment transforms its input
 * in frames of two partitions, multiplies them with the impulse spectra into a ring of
 * accumulators and keeps the second half of each inverse. Large partitions spread this work over
 * many calls by a schedule made in configure. The order is configure, loadImpulse, process; each
 * process call takes exactly one block.
 */
#include "dsp/spectral/PartitionedConvolution.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace
{

// Partition size from which the transforms are spread over the period.
constexpr int kStagedPartitionSize = 2048;

void copyFloats(float* dst, const float* src, int count) noexcept
{
    std::memcpy(dst, src, sizeof(float) * static_cast<size_t>(count));
}

bool isPowerOfTwo(int value) noexcept
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Takes a value of zero or more: 744 with a multiple of 128 gives 768.
int roundUp(int value, int multiple) noexcept
{
    return (value + multiple - 1) / multiple * multiple;
}

} // namespace

// The first bin packs two real values, DC and half the rate, so they multiply separately; the
// other bins - 1 are complex pairs.
void spectrumMultiplyAccumulate(float* acc, const float* h, const float* x, int bins) noexcept
{
    if (bins <= 0)
        return;
    acc[0] += h[0] * x[0];
    acc[1] += h[1] * x[1];
    spectrumMultiplyAccumulateRange(acc + 2, h + 2, x + 2, bins - 1);
}

// Treats every bin as complex, so the range must not include the packed first bin. acc must not
// overlap h or x.
void spectrumMultiplyAccumulateRange(float* __restrict acc, const float* __restrict h,
                                     const float* __restrict x, int bins) noexcept
{
    for (int k = 0; k < bins; ++k)
    {
        const float hr = h[2 * k], hi = h[2 * k + 1];
        const float xr = x[2 * k], xi = x[2 * k + 1];
        acc[2 * k] += hr * xr - hi * xi;
        acc[2 * k + 1] += hr * xi + hi * xr;
    }
}

bool ConvolutionSegment::configure(int partitionSize, int sliceLength, int blockSize)
{
    assert(partitionSize >= blockSize && partitionSize % blockSize == 0 && sliceLength > 0);
    partitionSize_ = partitionSize;
    transformSize_ = 2 * partitionSize;
    // Rounds up: a slice of 600 with partitions of 256 gives 3 partitions and a tail_ of 168, the
    // zeros that fill the last one.
    partitionCount_ = (partitionSize + sliceLength - 1) / partitionSize;
    tail_ = partitionCount_ * partitionSize - sliceLength;
    blockSize_ = blockSize;
    slots_ = partitionSize / blockSize;

    operation_ = std::make_unique<int[]>(static_cast<size_t>(slots_));
    argument_ = std::make_unique<int[]>(static_cast<size_t>(slots_));
    offset_ = std::make_unique<int[]>(static_cast<size_t>(slots_));
    std::fill_n(operation_.get(), slots_, 0);
    std::fill_n(argument_.get(), slots_, 0);
    std::fill_n(offset_.get(), slots_, 0);
    // The schedule comes before the large buffers, so a refused layout costs little memory.
    if (!buildSchedule_())
    {
        partitionCount_ = 0;
        return false;
    }

    const size_t spectra = static_cast<size_t>(partitionCount_) * static_cast<size_t>(transformSize_);
    work_.allocate(static_cast<size_t>(transformSize_));
    // One accumulator per partition forms the ring. Two sets of impulse spectra let loadImpulse
    // write one while process reads the other, and each of the two functions has its own
    // transform.
    accumulators_.allocate(spectra);
    spectra_[0].allocate(spectra);
    spectra_[1].allocate(spectra);
    input_[0].allocate(static_cast<size_t>(partitionSize));
    input_[1].allocate(static_cast<size_t>(partitionSize));
    output_.allocate(static_cast<size_t>(partitionSize));
    processTransform_ = std::make_unique<FFTransform>(transformSize_);
    loadTransform_ = std::make_unique<FFTransform>(transformSize_);
    active_ = 0;
    pending_ = false;
    reset();
    return true;
}

bool ConvolutionSegment::buildSchedule_()
{
    const int k = partitionCount_;
    const int s = slots_;
    // Here argument_ is the number of whole partitions a slot multiplies. With 11 partitions and 8
    // slots each slot gets 1, the remainder of 3 goes to slots 1, 3 and 5, and slot 0, which also
    // runs the forward transform, gets no extra.
    if (partitionSize_ < kStagedPartitionSize)
    {
        for (int i = 0; i < s; ++i)
            argument_[i] = k / s;
        const int remainder = k % s;
        if (remainder > 0)
        {
            const int spacing = s / remainder;
            for (int i = 0; i < remainder; ++i)
                argument_[1 + i * spacing] += 1;
        }
        return true;
    }

    const int p = partitionSize_;
    const int stages = fftStageCount(transformSize_);
    // The first slots run the forward stages and the last ones the inverse stages, which leaves
    // the middle for the products.
    const int middle = s - 2 * stages;
    // Every slot runs at most one partition's worth of products, so the
    // partitions must not outnumber the middle slots.
    if (middle <= 0 || k >= middle)
        return false;
    for (int i = 0; i < stages; ++i)
    {
        operation_[i] = kForwardStage;
        argument_[i] = i;
        operation_[s - stages + i] = kInverseStage;
        argument_[s - stages + i] = i;
    }
    // d is the largest power of two not above the average number of bins per middle slot, and m is
    // twice that. As k is below middle, the average is below p, so m is at most p and both widths
    // divide a partition evenly.
    const int bins = k * p;
    const int q = bins / middle;
    int d = 1;
    while (2 * d <= q)
        d *= 2;
    const int m = 2 * d;
    // Starts with as many whole partitions at the smaller width d as the slots allow and finishes
    // at width m. For p = 2048, k = 12 and 40 middle slots, d is 512 and m is 1024: 8 partitions
    // take 32 slots and the other 4 take 8. Switching only between partitions keeps a chunk from
    // crossing into the next one.
    const int switchAt = std::min(bins, p * ((middle - bins / m) / (p / m)));
    int slot = stages;
    int c = 0;
    auto place = [&](int width)
    {
        operation_[slot] = (c % p == 0) ? kStartPartition : kContinuePartition;
        argument_[slot] = width;
        offset_[slot] = c % p;
        ++slot;
        c += width;
    };
    while (c < switchAt && slot < stages + middle)
        place(d);
    while (c < bins && slot < stages + middle)
        place(m);
    return c >= bins;
}

void ConvolutionSegment::loadImpulse(const float* slice)
{
    // pending_ stays false while the inactive set is written, so process keeps using the active
    // one. A second load before the next process call overwrites the first.
    pending_ = false;
    AlignedFloatBuffer& target = spectra_[1 - active_];
    const int p = partitionSize_;
    for (int i = 0; i < partitionCount_; ++i)
    {
        float* spectrum = spectrum_(target, i);
        const int samples = (i == partitionCount_ - 1) ? p - tail_ : p;
        copyFloats(spectrum, slice + static_cast<size_t>(i) * p, samples);
        // The upper half of each frame must be zero so that the last p samples of the circular
        // result equal the linear convolution.
        std::fill(spectrum + samples, spectrum + transformSize_, 0.0f);
        loadTransform_->forward(spectrum);
    }
    pending_ = true;
}

void ConvolutionSegment::copyImpulseFrom(const ConvolutionSegment& other) noexcept
{
    assert(other.partitionCount_ == partitionCount_ && other.transformSize_ == transformSize_);
    // Takes the newest impulse of the other segment, which is the pending set if process has not
    // yet switched to it.
    const AlignedFloatBuffer& source = other.spectra_[other.pending_ ? 1 - other.active_ : other.active_];
    std::memcpy(spectra_[1 - active_].data(), source.data(), sizeof(float) * source.size());
    pending_ = true;
}

// Clears the signal history and restarts the period; the impulse spectra and a pending switch are
// kept.
void ConvolutionSegment::reset() noexcept
{
    accumulators_.clear();
    input_[0].clear();
    input_[1].clear();
    output_.clear();
    current_ = 0;
    slot_ = 0;
    partition_ = 0;
    count_ = 0;
}

void ConvolutionSegment::process(float* out, const float* in) noexcept
{
    // The switch happens between blocks, so one call never mixes two impulses in its products.
    if (pending_)
    {
        active_ = 1 - active_;
        pending_ = false;
    }
    if (slots_ == 1)
        processImmediate_(out, in);
    else if (partitionSize_ < kStagedPartitionSize)
        processBuffered_(out, in);
    else
        processStaged_(out, in);
}

// With a partition equal to the block, everything happens in one call and the output has no lag.
// input_[0] holds the previous block.
void ConvolutionSegment::processImmediate_(float* out, const float* in) noexcept
{
    const int p = partitionSize_;
    float* work = work_.data();
    copyFloats(work, input_[0].data(), p);
    copyFloats(work + p, in, p);
    copyFloats(input_[0].data(), in, p);
    processTransform_->forward(work);
    // The farthest accumulator is the one finished in the previous call, so it must be cleared
    // before it collects new products.
    std::fill_n(accumulator_(count_ + partitionCount_ - 1), transformSize_, 0.0f);
    // Partition i acts i blocks later, so its product goes i places ahead in the ring. With 3
    // partitions and count_ 2 the places are 2, 0 and 1.
    for (int i = 0; i < partitionCount_; ++i)
        spectrumMultiplyAccumulate(accumulator_(count_ + i), spectrum_(spectra_[active_], i), work, p);
    float* finished = accumulator_(count_);
    processTransform_->inverse(finished);
    copyFloats(out, finished + p, p);
    count_ = (count_ + 1) % partitionCount_;
}

// input_[current_] was just filled and the other buffer is one period older, so the frame is built
// in time order. Only then do the buffers swap, and new input overwrites the older one.
void ConvolutionSegment::startPeriod_() noexcept
{
    const int p = partitionSize_;
    copyFloats(work_.data(), input_[1 - current_].data(), p);
    copyFloats(work_.data() + p, input_[current_].data(), p);
    current_ = 1 - current_;
    std::fill_n(accumulator_(count_ + partitionCount_ - 1), transformSize_, 0.0f);
}

// Input gathered in one period is processed during the next and played in the one after, so the
// output lags by two partitions.
void ConvolutionSegment::processBuffered_(float* out, const float* in) noexcept
{
    const int b = blockSize_;
    const int p = partitionSize_;
    if (slot_ == 0)
    {
        startPeriod_();
        processTransform_->forward(work_.data());
        partition_ = 0;
    }
    copyFloats(input_[current_].data() + slot_ * b, in, b);
    for (int n = argument_[slot_]; n > 0; --n)
    {
        if (partition_ < partitionCount_)
            spectrumMultiplyAccumulate(accumulator_(count_ + partition_),
                                       spectrum_(spectra_[active_], partition_), work_.data(), p);
        ++partition_;
    }
    // Has to come before the inverse below, which refills output_ while its last block is still
    // due.
    copyFloats(out, output_.data() + slot_ * b, b);
    if (slot_ == slots_ - 1)
    {
        float* finished = accumulator_(count_);
        processTransform_->inverse(finished);
        copyFloats(output_.data(), finished + p, p);
    }
    if (++slot_ == slots_)
    {
        slot_ = 0;
        count_ = (count_ + 1) % partitionCount_;
    }
}

void ConvolutionSegment::processStaged_(float* out, const float* in) noexcept
{
    const int b = blockSize_;
    const int p = partitionSize_;
    if (slot_ == 0)
    {
        startPeriod_();
        // kStartPartition increments before use, so the first one lands on partition 0.
        partition_ = -1;
    }
    copyFloats(input_[current_].data() + slot_ * b, in, b);
    const int argument = argument_[slot_];
    switch (operation_[slot_])
    {
    case kForwardStage:
        processTransform_->forwardStage(work_.data(), argument);
        break;
    case kInverseStage:
        processTransform_->inverseStage(accumulator_(count_), argument);
        break;
    case kStartPartition:
        ++partition_;
        spectrumMultiplyAccumulate(accumulator_(count_ + partition_),
                                   spectrum_(spectra_[active_], partition_), work_.data(), argument);
        break;
    case kContinuePartition:
    {
        // Each bin takes two floats. A continuing chunk starts past bin 0, so the plain complex
        // product is right for it.
        const size_t offset = 2 * static_cast<size_t>(offset_[slot_]);
        spectrumMultiplyAccumulateRange(accumulator_(count_ + partition_) + offset,
                                        spectrum_(spectra_[active_], partition_) + offset,
                                        work_.data() + offset, argument);
        break;
    }
    default:
        break;
    }
    copyFloats(out, output_.data() + slot_ * b, b);
    // The final inverse stage ran in this slot, so the accumulator now holds time samples; they
    // play in the next period.
    if (slot_ == slots_ - 1)
        copyFloats(output_.data(), accumulator_(count_) + p, p);
    if (++slot_ == slots_)
    {
        slot_ = 0;
        count_ = (count_ + 1) % partitionCount_;
    }
}

bool PartitionedConvolution::configure(int firstPartition, int segments, const int* factors, int length,
                                       int blockSize)
{
    for (auto& segment : segments_)
        segment.reset();
    // Any failure below leaves no segments, and process then writes zeros. For that blockSize_
    // needs a usable value even when the argument is rejected.
    segmentCount_ = 0;
    blockSize_ = std::clamp(blockSize, 1, 32);
    length_ = std::max(length, 1);
    if (segments < 1 || segments > kMaxSegments || !isPowerOfTwo(blockSize) || blockSize > 32 ||
        !isPowerOfTwo(firstPartition) || firstPartition < blockSize)
        return false;
    for (int i = 0; i + 1 < segments; ++i)
        if (factors[i] < 2 || !isPowerOfTwo(factors[i]))
            return false;

    // Segment i >= 1 starts where its lag (2 size) minus the first segment's
    // own lag puts it, so the slices join without gap or overlap.
    const int firstLag = firstPartition == blockSize ? 0 : 2 * firstPartition;
    size_[0] = firstPartition;
    start_[0] = 0;
    int end = 0;
    if (segments > 1)
        end = firstPartition == blockSize ? 2 * factors[0] * firstPartition
                                          : (2 * factors[0] - 2) * firstPartition;
    int count = 1;
    if (segments == 1 || length_ <= end)
        sliceLength_[0] = roundUp(length_, firstPartition);
    else
    {
        sliceLength_[0] = end;
        for (int i = 1; i < segments; ++i)
        {
            // With a first partition of 32, equal to the block, and factors 8 and 16, the sizes
            // are 32, 256 and 4096, the starts 0, 512 and 8192, and the first two slices 512 and
            // 7680 samples long.
            size_[i] = factors[i - 1] * size_[i - 1];
            start_[i] = 2 * size_[i] - firstLag;
            count = i + 1;
            const bool last = i == segments - 1;
            end = last ? 0 : start_[i] + (2 * factors[i] - 2) * size_[i];
            // The last segment takes all that is left. A shorter impulse ends the plan early, so
            // fewer segments than asked for may be built.
            if (last || length_ <= end)
            {
                sliceLength_[i] = roundUp(length_ - start_[i], size_[i]);
                break;
            }
            sliceLength_[i] = end - start_[i];
        }
    }
    // For length 1000, sizes 32 and 128 and a second start at 256, the last slice rounds 744 up to
    // 768, which leaves a tail of 24.
    tail_ = start_[count - 1] + sliceLength_[count - 1] - length_;

    for (int i = 0; i < count; ++i)
    {
        segments_[i] = std::make_unique<ConvolutionSegment>();
        if (!segments_[i]->configure(size_[i], sliceLength_[i], blockSize))
        {
            for (auto& segment : segments_)
                segment.reset();
            return false;
        }
    }
    segmentCount_ = count;
    return true;
}

void PartitionedConvolution::loadImpulse(const float* impulse)
{
    std::vector<float> padded;
    // The segments read their rounded slices in full, so the impulse is extended by tail_ zeros
    // rather than read past its end.
    if (tail_ > 0)
    {
        padded.assign(static_cast<size_t>(length_ + tail_), 0.0f);
        std::copy(impulse, impulse + length_, padded.begin());
        impulse = padded.data();
    }
    for (int i = 0; i < segmentCount_; ++i)
        segments_[i]->loadImpulse(impulse + start_[i]);
}

// Both objects must have been configured alike, since segments are paired by index.
void PartitionedConvolution::copyImpulseFrom(const PartitionedConvolution& other) noexcept
{
    assert(other.segmentCount_ == segmentCount_);
    for (int i = 0; i < segmentCount_; ++i)
        segments_[i]->copyImpulseFrom(*other.segments_[i]);
}

void PartitionedConvolution::reset() noexcept
{
    for (int i = 0; i < segmentCount_; ++i)
        segments_[i]->reset();
}

void PartitionedConvolution::process(float* out, const float* in) noexcept
{
    if (segmentCount_ == 0)
    {
        std::fill_n(out, blockSize_, 0.0f);
        return;
    }
    // The copy lets out and in be the same buffer: the first segment writes out before the others
    // have read the input.
    alignas(16) float input[32];
    copyFloats(input, in, blockSize_);
    segments_[0]->process(out, input);
    for (int i = 1; i < segmentCount_; ++i)
    {
        // Each later segment's own lag places its output where its slice starts, so a plain sum
        // lines them all up.
        segments_[i]->process(scratch_, input);
        for (int n = 0; n < blockSize_; ++n)
            out[n] += scratch_[n];
    }
}

#pragma once

#include "dsp/blocks/AlignedFloatBuffer.h"
#include "dsp/spectral/FFTransform.h"

#include <memory>

/** acc += h x over packed spectra (FFTransform layout) for bins 0 .. bins-1:
    the first pair (DC and half the rate) multiplies as two reals, every other
    bin as a complex number. */
void spectrumMultiplyAccumulate(float* acc, const float* h, const float* x, int bins) noexcept;

/** The same for complex bins only: the caller offsets the three pointers past
    the first pair. */
void spectrumMultiplyAccumulateRange(float* acc, const float* h, const float* x, int bins) noexcept;

/** One slice of an impulse response convolved by uniformly partitioned
    overlap-save with partitions of P samples (transforms of N = 2P).

    With P equal to the block size B the segment works at once and adds no
    delay. Otherwise its input is gathered for a period of P samples, then
    transformed, multiplied with every partition's spectrum into a ring of
    accumulators (partition i lands in the accumulator that completes i periods
    later) and transformed back, so its output is 2P samples late; its slice of
    the impulse starts 2P samples in, which makes the sum of all segments exact.
    The work of one period is spread over its P/B calls by a fixed schedule;
    from P = 2048 on the transforms themselves run stage by stage.

    configure and loadImpulse allocate; process, reset and the swap of a newly
    loaded impulse do not. A load is written into a pending set and taken over
    at the start of the next process call; it runs on the processing thread or
    before processing starts. */
class ConvolutionSegment
{
public:
    // Schedule operations of the staged form.
    enum Operation : int
    {
        kIdle = 0,
        kForwardStage = 1,
        kInverseStage = 2,
        kStartPartition = 3,
        kContinuePartition = 4,
    };

    ConvolutionSegment() = default;
    ConvolutionSegment(const ConvolutionSegment&) = delete;
    ConvolutionSegment& operator=(const ConvolutionSegment&) = delete;

    /** P: a power of two, a multiple of B; sliceLength > 0 samples; B the
        block size (a power of two, at most 32). Returns false when the slice
        has more partitions than the staged schedule has room for; the segment
        is then unusable. */
    bool configure(int partitionSize, int sliceLength, int blockSize);
    /** The slice's samples (sliceLength of them) into the pending set. */
    void loadImpulse(const float* slice);
    /** Takes the other's newest impulse (pending if set, else active) as this
        one's pending set; both must have the same configuration. */
    void copyImpulseFrom(const ConvolutionSegment& other) noexcept;
    void reset() noexcept;
    void process(float* out, const float* in) noexcept;

    int partitionSize() const noexcept { return partitionSize_; }
    int partitionCount() const noexcept { return partitionCount_; }
    int slotCount() const noexcept { return slots_; }

    const int* scheduleOperations() const noexcept { return operation_.get(); }
    const int* scheduleArguments() const noexcept { return argument_.get(); }
    const int* scheduleOffsets() const noexcept { return offset_.get(); }

private:
    bool buildSchedule_();
    float* spectrum_(AlignedFloatBuffer& set, int partition) noexcept
    {
        return set.data() + static_cast<size_t>(partition) * static_cast<size_t>(transformSize_);
    }
    float* accumulator_(int index) noexcept
    {
        return accumulators_.data() + static_cast<size_t>(index % partitionCount_) * transformSize_;
    }
    void processImmediate_(float* out, const float* in) noexcept;
    void processBuffered_(float* out, const float* in) noexcept;
    void processStaged_(float* out, const float* in) noexcept;
    void startPeriod_() noexcept;

    std::unique_ptr<FFTransform> processTransform_;
    std::unique_ptr<FFTransform> loadTransform_;
    AlignedFloatBuffer input_[2];
    AlignedFloatBuffer output_;
    int partitionCount_ = 0;
    int count_ = 0;
    int partitionSize_ = 0;
    int transformSize_ = 0;
    int current_ = 0;
    int slots_ = 0;
    int slot_ = 0;
    int partition_ = 0;
    AlignedFloatBuffer work_;
    AlignedFloatBuffer accumulators_;
    AlignedFloatBuffer spectra_[2];
    int active_ = 0;
    std::unique_ptr<int[]> operation_;
    std::unique_ptr<int[]> argument_;
    std::unique_ptr<int[]> offset_;
    int tail_ = 0;
    int blockSize_ = 0;
    bool pending_ = false;
};

/** Zero-latency convolution of a long impulse response, block by block: the
    impulse is cut into up to eight consecutive slices whose partition size
    grows by the given factors, each run by a ConvolutionSegment. With a first
    partition equal to the block size the first slice is immediate and every
    later slice starts exactly at its segment's lag, so the sum is the plain
    convolution with no delay. */
class PartitionedConvolution
{
public:
    static constexpr int kMaxSegments = 8;

    PartitionedConvolution() = default;
    PartitionedConvolution(const PartitionedConvolution&) = delete;
    PartitionedConvolution& operator=(const PartitionedConvolution&) = delete;

    /** firstPartition: a power of two, at least blockSize; segments: 1 to 8
        with segments - 1 growth factors (powers of two, at least 2); length
        the impulse length (at least 1); blockSize a power of two up to 32.
        Returns false, leaving no segments (silent output), for arguments
        outside these ranges or a layout that cannot be scheduled. */
    bool configure(int firstPartition, int segments, const int* factors, int length, int blockSize);
    /** length samples of the impulse. */
    void loadImpulse(const float* impulse);
    void copyImpulseFrom(const PartitionedConvolution& other) noexcept;
    void reset() noexcept;
    /** blockSize samples in, blockSize samples out (out may be in). */
    void process(float* out, const float* in) noexcept;

    int segmentCount() const noexcept { return segmentCount_; }
    int blockSize() const noexcept { return blockSize_; }
    int length() const noexcept { return length_; }
    int tail() const noexcept { return tail_; }
    int segmentStart(int i) const noexcept { return start_[i]; }
    const ConvolutionSegment& segment(int i) const noexcept { return *segments_[i]; }

private:
    alignas(16) float scratch_[32] = {};
    int segmentCount_ = 0;
    int blockSize_ = 0;
    int length_ = 0;
    int tail_ = 0;
    int size_[kMaxSegments] = {};
    int start_[kMaxSegments] = {};
    int sliceLength_[kMaxSegments] = {};
    std::unique_ptr<ConvolutionSegment> segments_[kMaxSegments];
};

#pragma once

#include "dsp/effect/SampleBlockSet.h"
#include "dsp/effect/TEffect.h"

#include <atomic>
#include <memory>

/** Drives one TEffect model from host buffers of any length.

    The model processes exactly 32 samples at a time. While every host block is
    a whole number of 32-sample blocks the wrapper feeds the model straight from
    the host buffers (no added latency). From the first host block that is not
    a multiple of 32 on, it re-blocks through input FIFOs with 32 samples of
    latency until resetModel; the FIFOs always hold the latest 32 input
    samples, so the switch continues the stream instead of leaving a gap.
    Hosts send such a block where a transport starts (an offline render starts
    with one): when the input before it has been silent for
    kRealignAfterSilence samples, the model takes up to 31 more samples of
    that silence first, so the block ends on a 32-sample boundary, and the
    direct path and its latency stay. The anti-denormal noise block is added
    to every main input block.

    A NaN or infinite host sample counts as 0. When a model block comes out
    with a NaN or an infinity anyway, the model is reset and that block is
    silent, so nothing non-finite outlives the block it appeared in.

    Threads: prepare and resetModel run while the host does not process.
    process runs on the audio thread. setParameter, setNormalisedParameter,
    setEnabled, setTempo and setNonRealtime may be called from any thread: each change is stored as a
    pending value (the latest value of each parameter wins) and handed to the
    model on the audio thread before its next 32-sample block, so a model never
    sees a change in the middle of a block and needs no locks. prepare applies
    the pending values at once. getMeter and getLatency read what the model
    publishes.
*/
class TPublicEffect
{
public:
    /** Samples each FIFO holds: a longer host block goes through them in pieces, which streams
        exactly as one piece would, so they are sized for a usual host block, not the largest. */
    static constexpr int kFifoSize = 2048;
    static constexpr int kMaxMainInputs = 2;
    static constexpr int kMaxExtraInputs = 2;
    static constexpr int kFifoCount = kMaxMainInputs + kMaxExtraInputs;
    static constexpr int kMaxOutputs = SampleBlockSet::kOutputCount;
    static constexpr int kFifoLatency = kBlockSize;
    /** Silent input samples after which a block that is not a multiple of 32 moves the block
        boundaries instead of switching to the FIFOs. */
    static constexpr int kRealignAfterSilence = 2048;

    /** Takes ownership of the model, which must not be null. */
    explicit TPublicEffect(std::unique_ptr<TEffect> model);
    virtual ~TPublicEffect();

    TPublicEffect(const TPublicEffect&) = delete;
    TPublicEffect& operator=(const TPublicEffect&) = delete;

    void prepare(float sampleRate, int numInputs, int numOutputs);
    /** outputs: numOutputs channels; inputs: the main inputs, then the
        side-chain inputs. Outputs may share storage with inputs. */
    void process(float* const* outputs, const float* const* inputs, int numSamples) noexcept;
    /** The model's latency plus 32 samples, unless the direct path is in use
        and blockSize is a multiple of 32 (a negative blockSize counts as 32),
        or the input has been silent long enough for such a block to move the
        block boundaries. */
    int getLatency(int blockSize);

    float setParameter(int index, float value);
    float setNormalisedParameter(int index, float normalised, bool noApply);
    void setEnabled(int on);
    void setTempo(float beatsPerMinute);
    /** Whether the host renders offline; any thread, like setTempo. */
    void setNonRealtime(bool nonRealtime);
    float getMeter(int index);
    int getDisplayData(int kind, float* buffer, int count);
    /** Resets the model and returns to the direct path. Nothing has sounded since: the next host
        block that is not a multiple of 32 realigns instead of moving onto the FIFO path. */
    void resetModel();
    /** Hands every pending value to the model at once; only while process does not run. */
    void applyPendingChanges() noexcept;

    const ParameterDescriptor* getInfo(TEffectInfo& info);
    void getTransferCurve(int curve, int skip, float* points);
    float getMeterValueOfKind(int kind, int section, int channel);
    void setAuxiliaryA(int value);
    void reservedHookA() { model->reservedHookA(); }
    void reservedHookB() { model->reservedHookB(); }
    void reservedHookC() { model->reservedHookC(); }
    void reservedHookD() { model->reservedHookD(); }
    void reservedHookE() { model->reservedHookE(); }
    void reservedHookF() { model->reservedHookF(); }

    /** Side-chain channels passed to the model, limited to 0..2. */
    void setExtraInputCount(int count);

    TEffect& getModel() { return *model; }
    int getNumInputs() const { return numInputs; }
    int getNumOutputs() const { return numOutputs; }
    int getExtraInputCount() const { return extraInputCount.load(std::memory_order_relaxed); }
    bool isOnDirectPath() const { return alignedPath.load(std::memory_order_relaxed) != 0; }
    int getFifoFill() const { return fifoFill; }
    int getPendingOutput() const { return pendingOutput; }

private:
    struct PendingValue
    {
        std::atomic<float> value{0.0f};
        std::atomic<bool> dirty{false};
    };

    static constexpr int kNoPendingPower = -1;
    static constexpr float kNoPendingTempo = -1.0f;
    static constexpr int kNoPendingNonRealtime = -1;
    static constexpr int kMaxFifoChunk = kFifoSize - kFifoLatency;

    void runModel_(int mainInputs, int extraInputs) noexcept;
    void processDirect_(float* const* outputs, const float* const* channels, int mainInputs, int extraInputs,
                        int numSamples) noexcept;
    void processFifo_(float* const* outputs, const float* const* channels, int mainInputs, int extraInputs,
                      int numSamples) noexcept;
    void processRealigned_(float* const* outputs, const float* const* channels, int mainInputs,
                           int extraInputs, int numSamples) noexcept;
    void countSilence_(const float* const* channels, int channelCount, int numSamples) noexcept;
    bool mayRealign_() const noexcept
    {
        return silentSamples.load(std::memory_order_relaxed) >= kRealignAfterSilence;
    }

    std::unique_ptr<TEffect> model;
    int numInputs = 2;
    int numOutputs = 2;
    std::atomic<int> extraInputCount{0};
    int fifoFill = kFifoLatency;
    int pendingOutput = 0;
    std::unique_ptr<float[]> inputFifos[kFifoCount];
    std::unique_ptr<SampleBlockSet> blocks;
    std::atomic<int> alignedPath{1};
    /** Trailing silent input samples seen on the direct path, up to kRealignAfterSilence. The time
        since resetModel counts as silence: nothing has sounded in it. */
    std::atomic<int> silentSamples{0};

    int parameterCount = 0;
    std::unique_ptr<PendingValue[]> pendingValues;
    std::atomic<bool> anyPendingValue{false};
    std::atomic<int> pendingPower{kNoPendingPower};
    std::atomic<float> pendingTempo{kNoPendingTempo};
    std::atomic<int> pendingNonRealtime{kNoPendingNonRealtime};
};

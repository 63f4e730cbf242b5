#pragma once

#include "Tavis/app_Vantor/model/HarmonicsStage.h"
#include "Tavis/app_Vantor/model/RevisionEqualiser.h"
#include "Tavis/app_Vantor/model/TTdbx160.h"

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/dynamics/MeterDetector.h"
#include "dsp/effect/TEffect.h"
#include "dsp/filters/DoubleSections.h"
#include "dsp/resampling/Oversampler.h"

#include <atomic>
#include <memory>

/** The product's compressor model.

    A mono or stereo VCA compressor in three hardware revisions ("Rev. VU",
    "Rev. XT", "Rev. A"): one stereo core with a shared detector (left/right
    mode) or separate mid and side cores (mid/side mode), then a parallel
    dry/wet mix with an output level, the revision's EQ on the wet path and a
    harmonics stage, optionally run at 2x or 4x the host rate. The power-off
    path keeps the oversampled path's latency (3 or 4 samples).

    After every block the model looks for state that turned NaN or infinite
    (from input beyond any real signal): a block that comes out non-finite
    resets the model and is silent; a core or level meter whose own state is
    non-finite is reset on its own.

    Like every model it is driven from one thread (see TPublicEffect). Only the
    meter reads (getMeterValue, getCombinedMeterValue), getInfo and
    decayMeters may come from another thread: the audio thread publishes the
    meter readings after every block.
*/
class VantorDSP : public TEffect
{
public:
    static constexpr int kTypeId = 421;

    enum Parameter
    {
        kThreshold = 0,
        kOvereasy = 1,
        kCompression = 2,
        kOutputGain = 3,
        kSideThreshold = 4,
        kSideOvereasy = 5,
        kSideCompression = 6,
        kSideOutputGain = 7,
        kMode = 8,
        kParallel = 9,
        kMeterCalibration = 10,
        kMeterFullScale = 11,
        kMidSolo = 12,
        kSideSolo = 13,
        kRevision = 14,
        kMasterInLevel = 15,
        kMasterOutput = 16,
        kHarmonics = 17,
        kLfSens = 18,
        kOversampling = 19,
        kParameterCount = 20,
    };

    enum Meter
    {
        kMainReduction = 0,
        kSideReduction = 1,
        kInputA = 2,
        kInputB = 3,
        kOutputA = 4,
        kOutputB = 5,
        kMainLedOff = 6,
        kMainLedOn = 7,
        kSideLedOff = 8,
        kSideLedOn = 9,
    };

    static constexpr int kMaxChannels = 2;
    static constexpr int kMaxInputs = 4; // two main and two side-chain channels
    static constexpr float kMeterReleaseSeconds = 0.67f;

    VantorDSP();
    static std::unique_ptr<VantorDSP> create();

    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    const ParameterDescriptor* getInfo(TEffectInfo& info) override;
    float setNormalisedParameter(int index, float normalised, bool noApply) override;
    float setParameter(int index, float value, bool noApply) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    float getCombinedMeterValue() override;
    /** Stores the power state; switching back on does not reset. */
    void setPower(int on) override;
    void decayMeters(int elapsedMilliseconds) override;

    float getHarmonicsDrive() const { return harmonicsGain * revisionFactor; }
    const BiquadSectionD& getRevisionEqA() const { return revisionEq.firstSection(); }
    const BiquadSectionD& getRevisionEqB() const { return revisionEq.secondSection(); }

private:
    /** Readings the audio thread leaves for the meter readers. */
    struct PublishedMeters
    {
        std::atomic<float> envelope[4];
        std::atomic<float> level[4];
        std::atomic<float> mainReduction{1.0f}; // as gains, converted to dB when read
        std::atomic<float> sideReduction{1.0f};
        std::atomic<bool> mainLedOn{false};
        std::atomic<bool> sideLedOn{false};
        std::atomic<bool> midSideActive{false};
        std::atomic<int> channels{2};
    };

    bool isMidSideActive_() const { return midSideMode && numChannels == 2; }
    void applyParameter_(int index, float value, float normalised);
    void setOversampling_(float value);
    void applyRevision_();
    void updateSolos_();
    void processCores_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs);
    void processMidSide_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs, float wet, float dry);
    void processLeftRight_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs, float wet, float dry);
    /** The input meters follow the inputs, the output meters the outputs, all four at once. */
    void processFourMeters_(const SampleBlock& inputA, const SampleBlock& inputB, const SampleBlock& outputA,
                            const SampleBlock& outputB);
    void recoverFromNonFiniteState_(SampleBlock* outputs);
    void applyPendingMeterDecay_();
    void publishMeters_();
    float levelMeterDb_(int meter) const;

    int numChannels = 2;
    float sampleRate = 44100.0f;
    bool midSideMode = false;
    TTdbx160 coreStereo;
    TTdbx160 coreMid;
    TTdbx160 coreSide;
    MeterDetector inputMeterA;
    MeterDetector inputMeterB;
    MeterDetector outputMeterA;
    MeterDetector outputMeterB;
    SmoothedGain parallelAmount;
    SmoothedGain inputGain;
    SmoothedGain outputGain;
    SampleBlock midOutput;
    SampleBlock sideOutput;
    SampleBlock midCoreInputs[2]; // core input, then its key
    SampleBlock sideCoreInputs[2];
    SampleBlock scratchInputs[kMaxInputs];
    SampleBlock scratchOutputs[kMaxChannels];
    HarmonicsStage harmonics;
    int revision = 0;
    RevisionEqualiser revisionEq;
    float revisionFactor = 1.0f;
    float harmonicsGain = 1.0f;
    std::atomic<int> oversamplingFactor{1};
    Oversampler oversamplers[kMaxInputs];
    alignas(16) float oversampleBuffers[kMaxInputs][4 * kBlockSize];
    bool midSolo = false;
    bool sideSolo = false;

    std::atomic<int> pendingMeterDecayMs{0};
    PublishedMeters published;
};

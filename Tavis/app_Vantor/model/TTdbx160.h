#pragma once

#include "Tavis/app_Vantor/model/StaticCurve.h"

#include "dsp/blocks/BlockRateValues.h"
#include "dsp/blocks/SampleBlock.h"
#include "dsp/effect/TEffect.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/utilities/InstructionSet.h"

#include <cmath>
#include <memory>

/** One VCA compressor: a log-domain level detector on a key signal, a static
    curve with a hard or soft ("Overeasy") knee, a gain smoother, a make-up
    gain, a threshold LED and a gain-reduction meter.

    All levels are natural logarithms of amplitudes (one log unit is
    8.6859 dB). The revision mode selects the time constants, the slope law
    and whether the soft knee is available: modes 1 to 3 smooth the gain in
    log units, mode 0 (a fresh core's standalone behaviour) smooths it
    linearly. Time constants are per-sample coefficients
    k(T) = 1 - 10^(-2 / (fs·T)), which cover 99 % of a step in T seconds.
*/
class TTdbx160 : public TEffect
{
public:
    enum Parameter
    {
        kThreshold = 0,
        kCompression = 1,
        kMakeup = 2,
        kOvereasy = 3,
        kParameterCount = 4,
    };

    enum Meter
    {
        kGainReductionMeter = 0,
        kKeyPeakMeter = 1,
        kLedMeter = 2,
    };

    static constexpr float kAttackTimeBase = 0.018f;
    static constexpr float kReleaseTimeBase = 0.75f;
    static constexpr float kKeyFloor = 0.0002f;
    static constexpr float kLfShelfHz = 90.0f;

    TTdbx160();
    static std::unique_ptr<TTdbx160> create();

    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    const ParameterDescriptor* getInfo(TEffectInfo& info) override;
    float setNormalisedParameter(int index, float normalised, bool noApply) override;
    float setParameter(int index, float value, bool noApply) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    /** The same as first.process(...) then second.process(...), with the two
        cores' per-sample recursions interleaved so that neither waits on the other. */
    static void processPair(TTdbx160& first, SampleBlock* firstOutputs, SampleBlock* firstInputs,
                            int firstExtraInputs, TTdbx160& second, SampleBlock* secondOutputs,
                            SampleBlock* secondInputs, int secondExtraInputs);
    /** Writes 120 (input dB, output dB) pairs for inputs -96..23 dB, each
        output the mean of three neighbouring whole-dB points. */
    void getTransferCurve(int curve, int skip, float* points) override;
    float getMeterValue(int index) override;
    float getCombinedMeterValue() override;

    /** Applies the time constants, slope law and knee of a revision mode. */
    void setRevisionMode(int mode);
    /** 0 mutes the core's output (smoothly); 1 restores it. */
    void setSoloFactor(bool on);
    /** Makes the detector less sensitive to bass by dB (a 90 Hz low shelf on the key). */
    void setLfSens(float dB);

    bool isLedOn() const { return ledOn; }
    /** The gain-reduction meter as a gain (1 is no reduction); reductionDb converts it. */
    float reductionGain() const { return reductionMeter; }
    static float reductionDb(float gain) { return 20.0f * std::log10(gain); }
    /** Whether the detector, gain, meter and key-filter states are all finite. */
    bool hasFiniteState() const;

private:
    bool isLogDomain_() const { return revisionMode >= 1 && revisionMode <= 3; }
    float coefficient_(float factor, float base) const;
    void updateAttackCoefficients_();
    void updateReleaseCoefficients_();
    void updateSlope_();
    void updateLfFilter_();
    template <bool Fused> class BlockRun;
    /** The key block: the mean of the key channels, or the one key channel. */
    void loadKey_(SampleBlock* inputs, int extraInputs);
    /** Multiplies each channel by the gain that BlockRun left in the key block. */
    void applyGain_(SampleBlock* outputs, SampleBlock* inputs);
    template <bool Fused> void processBody_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs);
    VANTOR_AVX2_FORM void processAvx2_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs);
    template <bool Fused>
    static void processPairBody_(TTdbx160& first, SampleBlock* firstOutputs, SampleBlock* firstInputs,
                                 int firstExtraInputs, TTdbx160& second, SampleBlock* secondOutputs,
                                 SampleBlock* secondInputs, int secondExtraInputs);
    VANTOR_AVX2_FORM static void processPairAvx2_(TTdbx160& first, SampleBlock* firstOutputs,
                                                  SampleBlock* firstInputs, int firstExtraInputs,
                                                  TTdbx160& second, SampleBlock* secondOutputs,
                                                  SampleBlock* secondInputs, int secondExtraInputs);

    int numChannels = 2;
    float sampleRate = 44100.0f;
    SampleBlock keyBlock;
    SampleBlock logKeyBlock; // ln of the rectified key, before the detector
    SmoothedGain makeupGain;
    float gainState = 1.0f;
    float detectorAttack = 0.0f;
    float detectorRelease = 0.0f;
    float gainAttack = 0.0f;
    float gainRelease = 0.0f;
    float detectorState = 0.0f;
    float reductionMeter = 1.0f;
    float keyPeak = 0.0f;
    bool ledOn = false;
    StaticCurve curve;
    float lfSens = 0.0f;
    FirstOrderSection lfFilter;
    int revisionMode = 0;
    float ratio = 1.0f;
    float compressionNormalised = 0.0f;
    bool overeasy = false;
};

#include "Tavis/app_Vantor/model/TTdbx160.h"

#include "Tavis/app_Vantor/model/BlockLogExp.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"
#include "dsp/utilities/InstructionSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kLogUnitsPerDb = 0.11513f; // ln 10 / 20

const ParameterDescriptor kParameters[TTdbx160::kParameterCount] = {
    {ParameterDescriptor::kLogarithmic, 0.01f, 3.0f, 0, "Threshold", "Volts"},
    {ParameterDescriptor::kLogarithmic, 1.0f, 20.0f, 0, "Compression", nullptr},
    {ParameterDescriptor::kLinear, -20.0f, 20.0f, 0, "Makeup", "dB"},
    {ParameterDescriptor::kStepped, 0.0f, 1.0f, 0, "Overeasy", nullptr},
};

struct ModeTimes
{
    float detectorAttack; // factor of the attack base; 0 means instant
    float gainAttack;
    float detectorRelease; // factors of the release base
    float gainRelease;
};

ModeTimes timesForMode(int mode)
{
    switch (mode)
    {
    case 1:
        return {0.01f, 1.4f, 0.1f, 0.4f};
    case 2:
        return {0.02f, 1.8f, 0.16f, 0.5f};
    case 3:
        return {0.0f, 1.2f, 0.08f, 0.34f};
    default:
        return {1.0f, 0.5f, 1.0f, 0.5f};
    }
}
} // namespace

TTdbx160::TTdbx160()
{
    makeupGain.setValue(1.0f);
    lfFilter.sampleRate = sampleRate;
    lfFilter.setIdentity();
    lfFilter.reset();
    curve.update();
    setRevisionMode(0);
    prepare(44100.0f, 2, 2);
}

std::unique_ptr<TTdbx160> TTdbx160::create()
{
    return std::make_unique<TTdbx160>();
}

const ParameterDescriptor* TTdbx160::parameterTable()
{
    return kParameters;
}

void TTdbx160::reset()
{
    gainState = isLogDomain_() ? 0.0f : 1.0f;
    detectorState = std::log(kKeyFloor);
    lfFilter.reset();
    reductionMeter = 1.0f;
}

void TTdbx160::prepare(float newSampleRate, int, int numOutputs)
{
    numChannels = numOutputs;
    if (newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;
    updateAttackCoefficients_();
    updateReleaseCoefficients_();
    lfFilter.sampleRate = sampleRate;
    updateLfFilter_();
}

const ParameterDescriptor* TTdbx160::getInfo(TEffectInfo& info)
{
    info.descriptors = kParameters;
    info.parameterCount = kParameterCount;
    info.classCode = 6;
    info.tempoSynced = 0;
    info.latencySamples = 0;
    return kParameters;
}

float TTdbx160::setNormalisedParameter(int index, float normalised, bool noApply)
{
    return setNormalisedByTable(kParameters, kParameterCount, index, normalised, noApply);
}

float TTdbx160::setParameter(int index, float value, bool noApply)
{
    if (index < 0 || index >= kParameterCount)
        return -1.0f;
    const float normalised = kParameters[index].toNormalised(value);
    if (noApply)
        return normalised;

    switch (index)
    {
    case kThreshold:
        curve.thresholdDb = 20.0f * std::log10(value) - 7.0f;
        curve.update();
        break;
    case kCompression:
        ratio = value;
        compressionNormalised = normalised;
        updateSlope_();
        break;
    case kMakeup:
        makeupGain.setValue(decibelsToGain(value));
        break;
    case kOvereasy:
        overeasy = value > 0.5f;
        setRevisionMode(revisionMode);
        break;
    default:
        break;
    }
    return normalised;
}

void TTdbx160::setRevisionMode(int mode)
{
    const bool wasLogDomain = isLogDomain_();
    revisionMode = mode;
    // The gain state carries over a mode change; keep its meaning when the
    // smoothing domain changes between linear and log units.
    if (wasLogDomain && !isLogDomain_())
        gainState = std::exp(gainState);
    else if (!wasLogDomain && isLogDomain_())
        gainState = std::log(std::max(gainState, 1.0e-6f));

    updateAttackCoefficients_();
    updateReleaseCoefficients_();
    updateSlope_();
    curve.softKnee = (mode == 2 || mode == 3) && overeasy;
    curve.update();
}

void TTdbx160::setSoloFactor(bool on)
{
    makeupGain.setScale(on ? 1.0f : 0.0f);
}

void TTdbx160::setLfSens(float dB)
{
    lfSens = dB;
    updateLfFilter_();
}

float TTdbx160::coefficient_(float factor, float base) const
{
    const float samples = sampleRate * factor * base;
    // 1 - 10^(-2 / samples), without the cancellation of the direct form.
    return -std::expm1(-2.0f * 2.30258509f / samples);
}

void TTdbx160::updateAttackCoefficients_()
{
    const ModeTimes t = timesForMode(revisionMode);
    detectorAttack = t.detectorAttack > 0.0f ? coefficient_(t.detectorAttack, kAttackTimeBase) : 1.0f;
    gainAttack = coefficient_(t.gainAttack, kAttackTimeBase);
}

void TTdbx160::updateReleaseCoefficients_()
{
    const ModeTimes t = timesForMode(revisionMode);
    detectorRelease = coefficient_(t.detectorRelease, kReleaseTimeBase);
    gainRelease = coefficient_(t.gainRelease, kReleaseTimeBase);
}

void TTdbx160::updateSlope_()
{
    const float x = compressionNormalised;
    switch (revisionMode)
    {
    case 1:
        curve.slope = x < 0.72f ? 1.0f / std::pow(20.0f, x / 0.72f) : 0.0f;
        break;
    case 2:
    case 3:
        curve.slope = x < 0.72f ? 1.0f / std::pow(20.0f, x / 0.72f)
                                : -1.0f / (2.0f * std::pow(10.0f, (1.0f - x) / 0.28f));
        break;
    default:
        curve.slope = ratio < 20.0f ? 1.0f / ratio : (ratio - 20.0f) * -0.02f;
        break;
    }
    curve.update();
}

void TTdbx160::updateLfFilter_()
{
    if (lfSens == 0.0f)
        lfFilter.setIdentity();
    else
        designFirstOrderLowShelf(lfFilter, kLfShelfHz, decibelsToGain(-lfSens));
}

/** One block of a core's per-sample recursions (key filter, held peak,
    detector, gain smoother), their state held in locals. The recursions run
    as passes over the block with the vector steps (log, curve, exp) between
    them; runPasses takes several cores through each pass together, so that
    their recursions overlap, and lets a lone core's detector and smoother
    share one loop. Fused: the recursions' multiply-adds are fused (the AVX2
    form). */
template <bool Fused> class TTdbx160::BlockRun
{
public:
    explicit BlockRun(TTdbx160& core) noexcept
        : core(core), key(core.keyBlock.data()), logKey(core.logKeyBlock.data()),
          logDomain(core.isLogDomain_()), keyFilterIsFlat(core.lfSens == 0.0f),
          makeup(core.makeupGain.smoothTowards()), filterX(core.lfFilter.x1), filterY(core.lfFilter.y1),
          peak(core.keyPeak), detector(core.detectorState), gain(core.gainState),
          detectorAttack(core.detectorAttack), detectorRelease(core.detectorRelease),
          gainAttack(core.gainAttack), gainRelease(core.gainRelease), curve(core.curve)
    {
    }

    /** The key filter, rectified. */
    void filterStep(int i) noexcept
    {
        const FirstOrderSection& f = core.lfFilter;
        const float x = key[i];
        const float y = mulAdd(f.a1, filterY, f.b0 * x + f.b1 * filterX);
        filterX = x;
        filterY = y;
        key[i] = std::fabs(y);
    }

    /** The key rectified when the key filter is the identity; its history
        advances as the filter's would. */
    void rectifyPass() noexcept
    {
        filterX = filterY = key[kBlockSize - 1];
        for (int i = 0; i < kBlockSize; ++i)
            key[i] = std::fabs(key[i]);
    }

    void logPass() noexcept
    {
        std::memcpy(logKey, key, sizeof(float) * kBlockSize);
        blockLogOffset(logKey, kKeyFloor);
    }

    /** The held peak and the log-domain detector, two independent recursions;
        returns the detector. */
    float detect(int i) noexcept
    {
        const float x = key[i];
        peak = x > peak ? x : mulAdd(x - peak, detectorRelease, peak);
        const float l = logKey[i];
        detector = mulAdd(l - detector, l > detector ? detectorAttack : detectorRelease, detector);
        return detector;
    }

    /** The log-domain gain smoother, faster for large reductions; returns the gain. */
    float smoothLogGain(float target) noexcept
    {
        const float excess = gain - target;
        const float speedUp = excess > 0.8f ? std::min(7.0f, 1.25f * excess) : 1.0f;
        const float rate = gain > target ? gainAttack * speedUp : gainRelease;
        gain = mulAdd(target - gain, rate, gain);
        return gain;
    }

    /** Detector, static curve and log-domain gain of one sample, so that the
        detector's and the smoother's recursions share a loop and overlap. */
    void detectAndSmoothStep(int i) noexcept
    {
        const float d = detect(i);
        key[i] = smoothLogGain(curve.apply(d) - d);
    }

    /** detectAndSmoothStep for sample 0, which also keeps the detector for the LED. */
    void detectAndSmoothFirstStep() noexcept
    {
        detectAndSmoothStep(0);
        firstDetector = detector;
    }

    void detectStep(int i) noexcept { key[i] = detect(i); }

    /** The target gains of the static curve (linear ones in the linear domain). */
    void curvePass() noexcept
    {
        firstDetector = key[0];
        // The core's own curve: handing the copy to an out-of-line call would
        // make the compiler store all of it on every block.
        core.curve.targetGainBlock(key);
        if (!logDomain)
            blockExpScale(key, 1.0f);
    }

    void gainStep(int i) noexcept
    {
        const float target = key[i];
        if (logDomain)
        {
            key[i] = smoothLogGain(target);
        }
        else
        {
            gain = mulAdd(target - gain, gain > target ? gainAttack : gainRelease, gain);
            key[i] = gain * makeup;
        }
    }

    /** The gains with the make-up; then the state goes back into the core and
        its LED and meters follow. */
    void finish() noexcept
    {
        if (logDomain)
            blockExpScale(key, makeup);

        core.lfFilter.x1 = filterX;
        core.lfFilter.y1 = filterY;
        core.keyPeak = peak < 0.00001f ? 0.0f : peak;
        core.detectorState = detector;
        core.gainState = gain;

        const int led = core.curve.compareLed(firstDetector);
        if (led == 1)
            core.ledOn = true;
        else if (led == -1)
            core.ledOn = false;

        const float g = logDomain ? std::exp(gain) : gain;
        float& meter = core.reductionMeter;
        meter += (g - meter) * (meter > g ? 0.06f : 0.005f);
    }

    /** Always inlined: the runs' state must stay in registers. */
    template <typename... Runs> [[gnu::always_inline]] static void runPasses(Runs&... runs) noexcept
    {
        if ((runs.keyFilterIsFlat && ...))
            (runs.rectifyPass(), ...);
        else
            for (int i = 0; i < kBlockSize; ++i)
                (runs.filterStep(i), ...);
        (runs.logPass(), ...);
        // One core's detector and smoother share a loop; two cores already
        // overlap pass by pass, and four recursions in one loop run slower.
        if (sizeof...(Runs) == 1 && (runs.logDomain && ...))
        {
            (runs.detectAndSmoothFirstStep(), ...);
            for (int i = 1; i < kBlockSize; ++i)
                (runs.detectAndSmoothStep(i), ...);
        }
        else
        {
            for (int i = 0; i < kBlockSize; ++i)
                (runs.detectStep(i), ...);
            (runs.curvePass(), ...);
            for (int i = 0; i < kBlockSize; ++i)
                (runs.gainStep(i), ...);
        }
        (runs.finish(), ...);
    }

private:
    static float mulAdd(float a, float b, float c) noexcept
    {
        return instruction_set::mulAdd<Fused>(a, b, c);
    }

    TTdbx160& core;
    float* const key;
    float* const logKey;
    const bool logDomain;
    const bool keyFilterIsFlat;
    const float makeup;
    float filterX;
    float filterY;
    float peak;
    float detector;
    float gain;
    // Copies of the core's settings for the per-sample loops: the stores into the key block
    // cannot change them, so the loops keep them in registers instead of reloading them.
    const float detectorAttack;
    const float detectorRelease;
    const float gainAttack;
    const float gainRelease;
    const StaticCurve curve;
    float firstDetector = 0.0f;
};

void TTdbx160::loadKey_(SampleBlock* inputs, int extraInputs)
{
    if (numChannels <= 1)
    {
        blockCopy(keyBlock, extraInputs > 0 ? inputs[1] : inputs[0]);
    }
    else
    {
        const int a = extraInputs > 0 ? 2 : 0;
        const int b = extraInputs == 0 ? 1 : (extraInputs == 1 ? 2 : 3);
        keyBlock = inputs[a] + inputs[b];
        keyBlock *= 0.5f;
    }
}

void TTdbx160::applyGain_(SampleBlock* outputs, SampleBlock* inputs)
{
    for (int c = 0; c < numChannels; ++c)
        outputs[c] = inputs[c] * keyBlock;
}

void TTdbx160::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    if (instruction_set::usesAvx2())
        processAvx2_(outputs, inputs, extraInputs);
    else
        processBody_<false>(outputs, inputs, extraInputs);
}

VANTOR_AVX2_FORM void TTdbx160::processAvx2_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    processBody_<true>(outputs, inputs, extraInputs);
}

template <bool Fused> void TTdbx160::processBody_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    loadKey_(inputs, extraInputs);
    BlockRun<Fused> run(*this);
    BlockRun<Fused>::runPasses(run);
    applyGain_(outputs, inputs);
}

void TTdbx160::processPair(TTdbx160& first, SampleBlock* firstOutputs, SampleBlock* firstInputs,
                           int firstExtraInputs, TTdbx160& second, SampleBlock* secondOutputs,
                           SampleBlock* secondInputs, int secondExtraInputs)
{
    if (instruction_set::usesAvx2())
        processPairAvx2_(first, firstOutputs, firstInputs, firstExtraInputs, second, secondOutputs,
                         secondInputs, secondExtraInputs);
    else
        processPairBody_<false>(first, firstOutputs, firstInputs, firstExtraInputs, second, secondOutputs,
                                secondInputs, secondExtraInputs);
}

VANTOR_AVX2_FORM void TTdbx160::processPairAvx2_(TTdbx160& first, SampleBlock* firstOutputs,
                                                 SampleBlock* firstInputs, int firstExtraInputs,
                                                 TTdbx160& second, SampleBlock* secondOutputs,
                                                 SampleBlock* secondInputs, int secondExtraInputs)
{
    processPairBody_<true>(first, firstOutputs, firstInputs, firstExtraInputs, second, secondOutputs,
                           secondInputs, secondExtraInputs);
}

template <bool Fused>
void TTdbx160::processPairBody_(TTdbx160& first, SampleBlock* firstOutputs, SampleBlock* firstInputs,
                                int firstExtraInputs, TTdbx160& second, SampleBlock* secondOutputs,
                                SampleBlock* secondInputs, int secondExtraInputs)
{
    first.loadKey_(firstInputs, firstExtraInputs);
    second.loadKey_(secondInputs, secondExtraInputs);
    BlockRun<Fused> a(first);
    BlockRun<Fused> b(second);
    BlockRun<Fused>::runPasses(a, b);
    first.applyGain_(firstOutputs, firstInputs);
    second.applyGain_(secondOutputs, secondInputs);
}

bool TTdbx160::hasFiniteState() const
{
    for (const float x : {detectorState, gainState, reductionMeter, keyPeak, lfFilter.x1, lfFilter.y1})
        if (!std::isfinite(x))
            return false;
    return true;
}

float TTdbx160::getMeterValue(int index)
{
    switch (index)
    {
    case kGainReductionMeter:
        return reductionDb(reductionMeter);
    case kKeyPeakMeter:
        if (keyPeak > 0.0f)
        {
            const float db = 20.0f * std::log10(keyPeak);
            keyPeak = -1.0f;
            return db;
        }
        return detectorState / kLogUnitsPerDb; // the detector level in dB
    case kLedMeter:
        return ledOn ? 1.0f : -1.0f;
    default:
        return 0.0f;
    }
}

float TTdbx160::getCombinedMeterValue()
{
    return getMeterValue(kGainReductionMeter);
}

void TTdbx160::getTransferCurve(int, int skip, float* points)
{
    if (skip != 0)
        return;

    constexpr int kLowestDb = -97;
    constexpr int kHighestDb = 24;
    float v[kHighestDb - kLowestDb + 1];
    const float makeupDb = 20.0f * std::log10(makeupGain.target());
    for (int i = kLowestDb; i <= kHighestDb; ++i)
        v[i - kLowestDb] = curve.apply(static_cast<float>(i) * kLogUnitsPerDb) / kLogUnitsPerDb + makeupDb;

    for (int k = 0; k < 120; ++k)
    {
        const int x = -96 + k;
        const int j = x - kLowestDb;
        points[2 * k] = static_cast<float>(x);
        points[2 * k + 1] = (v[j - 1] + v[j] + v[j + 1]) * 0.333333f;
    }
}

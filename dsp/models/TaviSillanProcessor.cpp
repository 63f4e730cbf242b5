#include "dsp/models/TaviSillanProcessor.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"
#include "dsp/models/BinsonEchorec.h"
#include "dsp/models/CakeTapeSim.h"
#include "dsp/models/DynamicsLA2A.h"
#include "dsp/models/ModelInfo.h"
#include "dsp/models/OversampledSlices.h"
#include "dsp/models/SillanDelayVoicing.h"
#include "dsp/models/TaviKindra.h"
#include "dsp/models/Urei1176.h"
#include "dsp/spectral/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[TaviSillanProcessor::kParameterCount] = {
    {PD::kStepped, 0.0f, 1.0f, 0, "Mic Pre Power", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mic Pre Solo", nullptr},
    {PD::kStepped, 0.0f, 4.0f, 0, "Mic Pre Model", nullptr},
    {PD::kBipolarLinear, -30.0f, 15.0f, 0, "Mic Gain", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mic Phase", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "Mic Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tape Power", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Tape Solo", nullptr},
    {PD::kStepped, 0.0f, 9.0f, 0, "Tape Model", nullptr},
    {PD::kLinear, 0.0f, 24.0f, 0, "Tape Amount", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Tape Blend", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "Tape Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Enhancer Power", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Enhancer Solo", nullptr},
    {PD::kStepped, 0.0f, 4.0f, 0, "Enhancer Model", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Enhancer Amount", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "Enhancer Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "MultiB Power", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "MultiB Solo", nullptr},
    {PD::kStepped, 0.0f, 5.0f, 0, "MultiB Model", nullptr},
    {PD::kLinear, 0.0f, 15.0f, 0, "De-box Amount", "dB"},
    {PD::kLogarithmic, 200.0f, 1000.0f, 0, "De-box Freq", "Hz"},
    {PD::kLinear, 0.0f, 15.0f, 0, "De-esser Amount", "dB"},
    {PD::kLogarithmic, 2000.0f, 10000.0f, 0, "De-esser Freq", "Hz"},
    {PD::kLinear, -15.0f, 15.0f, 0, "MultiB Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Compr Power", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Compr Solo", nullptr},
    {PD::kStepped, 0.0f, 4.0f, 0, "Compr Model", nullptr},
    {PD::kLinear, 0.0f, 24.0f, 0, "Compr Amount", "dB"},
    {PD::kLinear, -10.0f, 10.0f, 0, "Compr Time", nullptr},
    {PD::kLinear, 0.0f, -15.0f, 0, "Compr LF Sens", "dB"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Compr Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "EQ Power", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "EQ Solo", nullptr},
    {PD::kStepped, 0.0f, 6.0f, 0, "EQ Model", nullptr},
    {PD::kLogarithmic, 20.0f, 300.0f, 0, "EQ Low Cut", "Hz"},
    {PD::kLinear, -15.0f, 15.0f, 0, "EQ Low Gain", "dB"},
    {PD::kLogarithmic, 50.0f, 400.0f, 0, "EQ Low Freq", "Hz"},
    {PD::kLinear, -15.0f, 15.0f, 0, "EQ Mid Gain", "dB"},
    {PD::kLogarithmic, 200.0f, 5000.0f, 0, "EQ Mid Freq", "Hz"},
    {PD::kLinear, -15.0f, 15.0f, 0, "EQ High Gain", "dB"},
    {PD::kLogarithmic, 1500.0f, 16000.0f, 0, "EQ High Freq", "Hz"},
    {PD::kLinear, -15.0f, 15.0f, 0, "EQ Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Space Power", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Space Solo", nullptr},
    {PD::kStepped, 0.0f, 24.0f, 0, "Space Model", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Space Amount", nullptr},
    {PD::kLinear, -10.0f, 10.0f, 0, "Space Wide", nullptr},
    {PD::kLinear, -10.0f, 10.0f, 0, "Space Tone", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "Space Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Delay Power", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Delay Solo", nullptr},
    {PD::kStepped, 0.0f, 6.0f, 0, "Delay Model", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Delay Amount", nullptr},
    {PD::kLogarithmic, 0.07f, 1.3f, 0, "Delay Time", "sec"},
    {PD::kStepped, 0.0f, 10.0f, 0, "sync_speed", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Delay Sync on/off", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "Delay Level", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Limiter Power", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Limiter Solo", nullptr},
    {PD::kLinear, -27.0f, 0.0f, 0, "Limiter Threshold", "dB"},
    {PD::kNegativeToPositiveWithOff, -48.0f, 6.0f, 0, "Master Left", "dB"},
    {PD::kNegativeToPositiveWithOff, -48.0f, 6.0f, 0, "Master Right", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Master Stereo Mode", nullptr},
    {PD::kStepped, 0.0f, 2.0f, 0, "Oversampling", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "EQ position", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mic Pre HPF", nullptr},
    {PD::kLinear, 0.0f, 0.03f, 0, "Space Depth", "s"},
    {PD::kStepped, 0.0f, 1.0f, 0, "EQ HPF onoff", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Debox cue onoff", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "De-esser cue onoff", nullptr},
    {PD::kLinear, -60.0f, 0.0f, 0, "Expander Gate", nullptr},
    {PD::kLinear, 10.0f, 200.0f, 0, "Reverb Time mult", "%"},
};

// The power row of each section; its solo row follows it.
constexpr int kPowerRows[TaviSillanProcessor::kSectionCount] = {
    TaviSillanProcessor::kMicPrePower,     TaviSillanProcessor::kTapePower,
    TaviSillanProcessor::kEnhancerPower,   TaviSillanProcessor::kMultibandPower,
    TaviSillanProcessor::kCompressorPower, TaviSillanProcessor::kEqPower,
    TaviSillanProcessor::kSpacePower,      TaviSillanProcessor::kDelayPower,
    TaviSillanProcessor::kLimiterPower,
};

constexpr int kConsoleTapeModel = 8;
constexpr float kLeastConsoleLimitScale = 0.1f;
constexpr float kCompressorDrive = 1.5f;
constexpr float kCompressorMakeUp = 0.6666667f;
constexpr float kNoPeakDb = -10000.0f;

// The input section is a low shelf in every model; the output section a high shelf or a low shelf.
struct MicPreVoicing
{
    float harmonicsHighpassHz;
    float inputHz;
    float inputGain;
    bool outputHighShelf;
    float outputHz;
    float outputGain;
    int mode;
    float drive;
    float k2, k3, k4;
};

// Models 1 to 4; model 0 leaves the stage untouched and skips it.
const MicPreVoicing kMicPreVoicings[4] = {
    {12.0f, 80.0f, 1.0715193f, true, 4000.0f, 0.9120108f, 0, 0.5f, 0.25f, 0.1f, 0.05f},
    {12.0f, 1000.0f, 0.9660509f, true, 12000.0f, 0.8128305f, 1, 1.0f, 0.25f, 0.1f, 0.05f},
    {12.0f, 90.0f, 1.1481536f, true, 5000.0f, 1.1350108f, 0, 0.6f, 0.2f, 0.05f, 0.1f},
    {40.0f, 50.0f, 1.6788040f, false, 48.0f, 1.5848932f, 0, 0.3f, 0.2f, 0.05f, 0.1f},
};

struct TapeVoicing
{
    float speed;
    float bias;
    float wowFlutter;
};

const TapeVoicing kTapeVoicings[8] = {
    {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 0, 0.1f}, {1, 0, 0.15f},
};

struct EnhancerVoicing
{
    float engine;
    float vocalMod;
    float compression;
};

const EnhancerVoicing kEnhancerVoicings[5] = {
    {0, 0, 50}, {0, 1, 50}, {1, 0, 50}, {0, 1, 20}, {0, 1, 80},
};

void designShelf(FirstOrderSection& section, bool highShelf, float hz, float gain) noexcept
{
    if (highShelf)
        designFirstOrderHighShelf(section, hz, gain);
    else
        designFirstOrderLowShelf(section, hz, gain);
}

std::unique_ptr<TEffect> makeInner(TaviSillanProcessor::InnerModelMakers::Maker maker)
{
    if (maker == nullptr)
        return nullptr;
    try
    {
        return maker();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void copyBlocks(SampleBlock* dst, const SampleBlock* src, int channels) noexcept
{
    for (int c = 0; c < channels; ++c)
        blockCopy(dst[c], src[c]);
}
} // namespace

TaviSillanProcessor::InnerModelMakers TaviSillanProcessor::InnerModelMakers::library()
{
    return {&CakeTapeSim::create, &TaviKindra::create, &Urei1176::create, &DynamicsLA2A::create,
            &BinsonEchorec::create};
}

TaviSillanProcessor::TaviSillanProcessor() : TaviSillanProcessor(InnerModelMakers::library()) {}

TaviSillanProcessor::TaviSillanProcessor(const InnerModelMakers& makers)
    : TableModel(kParameters, kParameterCount, model_class::kDefaultClass, true)
{
    inputGain_.setValue(1.0f);
    micLevel.setValue(1.0f);
    tapeLevel.setValue(1.0f);
    consoleClip.configure(1, 1.0f, -1.0f, 0.75f, -0.75f);

    tape = makeInner(makers.tape);
    enhancer = makeInner(makers.enhancer);
    fetCompressor = makeInner(makers.fetCompressor);
    optoCompressor = makeInner(makers.optoCompressor);
    echo = makeInner(makers.echo);
    multibandLevel.setValue(1.0f);
    delayGain.setValue(1.0f);

    analyser = std::make_unique<SpectrumAnalyzer>(20000.0f);
    masterLeft.setValue(1.0f);
    masterRight.setValue(1.0f);

    prepare(44100.0f, 1, 1);
    reset();

    applyTapeStartSettings_();
    applyEnhancerStartSettings_();
    SillanDynamicsVoicing::applyMultibandModel(debox, deEsser, 0);
    compressor.attach(fetCompressor.get(), optoCompressor.get());
    compressor.applyStartSettings();
    eq.setModel(0);
    eq.setLevelDb(0.0f);
    if (echo != nullptr)
    {
        applySillanDelayVoicing(*echo, 0);
        applySillanEchoStartSettings(*echo);
    }
    Limiter::configureOutputClipper(limiterClip);
}

TaviSillanProcessor::~TaviSillanProcessor() = default;

std::unique_ptr<TEffect> TaviSillanProcessor::create()
{
    return std::make_unique<TaviSillanProcessor>();
}

const ParameterDescriptor* TaviSillanProcessor::parameterTable()
{
    return kParameters;
}

bool TaviSillanProcessor::allInnerModelsMade() const noexcept
{
    return tape && enhancer && fetCompressor && optoCompressor && echo;
}

bool TaviSillanProcessor::runs_(int section) const noexcept
{
    if (!matrix.isAudible(section))
        return false;
    switch (section)
    {
    case kTapeSection:
        return tapeModel >= kConsoleTapeModel || tape != nullptr;
    case kEnhancerSection:
        return enhancer != nullptr;
    case kCompressorSection:
        return compressor.activeCompressor() != nullptr;
    case kDelaySection:
        return echo != nullptr;
    default:
        return true;
    }
}

void TaviSillanProcessor::applyTapeStartSettings_() noexcept
{
    tapeModel = 0;
    updateTape_();
    tapeAmount = 0.0f;
    if (tape == nullptr)
        return;
    tape->setParameter(CakeTapeSim::kRecLevel, 0.0f, false);
    tape->setParameter(CakeTapeSim::kPlayBackLevel, 0.0f, false);
    tape->setParameter(CakeTapeSim::kNoiseLevel, 0.0f, false);
    tape->setParameter(CakeTapeSim::kMeterMode, 0.0f, false);
    tape->setParameter(CakeTapeSim::kMeterCalibration, 0.0f, false);
    tape->setParameter(CakeTapeSim::kMeterCeiling, 3.0f, false);
    tape->setParameter(CakeTapeSim::kOversampling, 0.0f, false);
    tape->setParameter(CakeTapeSim::kBlend, 1.0f, false);
}

void TaviSillanProcessor::applyEnhancerStartSettings_() noexcept
{
    enhancerModel = 0;
    updateEnhancer_();
    if (enhancer == nullptr)
        return;
    enhancer->setParameter(TaviKindra::kDry, 90.0f, false);
    enhancer->setParameter(TaviKindra::kWet, 10.0f, false);
    enhancer->setParameter(TaviKindra::kLevel, 0.0f, false);
}

void TaviSillanProcessor::reset()
{
    for (int c = 0; c < 2; ++c)
    {
        saturation[c].reset();
        oversamplers[c].reset();
        micHighpass[c].reset();
        consolePre[c].reset();
        consolePost[c].reset();
        consoleHighpass[c].reset();
    }
    for (TEffect* inner : {tape.get(), enhancer.get(), fetCompressor.get(), optoCompressor.get(), echo.get()})
        if (inner != nullptr)
            inner->reset();
    debox.reset();
    deEsser.reset();
    gate.reset();
    limiter_.reset();
    eq.reset();
    space.reset();
    analyser->reset();
    gateLevel = 0.0f;
    for (auto& point : peakHolds)
        point[0] = point[1] = 0.0f;
}

void TaviSillanProcessor::prepare(float rate, int inputs, int outputs)
{
    numInputs = std::clamp(inputs, 1, 2);
    const int previousOutputs = numOutputs;
    const float previousRate = sampleRate;
    numOutputs = outputs == -1 ? numInputs : std::clamp(outputs, 1, 2);
    sampleRate = rate;
    oversampledRate = static_cast<float>(factor) * rate;

    for (int c = 0; c < 2; ++c)
    {
        saturation[c].setSampleRate(oversampledRate);
        micHighpass[c].setSampleRate(oversampledRate);
        consolePre[c].setSampleRate(oversampledRate);
        consolePost[c].setSampleRate(oversampledRate);
        consoleHighpass[c].sampleRate = oversampledRate;
        designFirstOrderHighpass(consoleHighpass[c], 35.0f);
    }
    updateMicPre_();
    updateMicHighpass_();
    if (tape != nullptr)
        tape->prepare(oversampledRate, numInputs, numInputs);
    updateTape_();

    if (enhancer != nullptr)
        enhancer->prepare(rate, numInputs, numInputs);
    debox.prepare(rate, numInputs);
    deEsser.prepare(rate, numInputs);
    gate.prepare(rate, numInputs);
    for (TEffect* compressor : {fetCompressor.get(), optoCompressor.get()})
        if (compressor != nullptr)
            compressor->prepare(rate, numInputs, numInputs);
    analyser->setSampleRate(rate, numInputs);
    eq.prepare(rate);
    space.prepare(rate, numOutputs);
    // A new rate or channel count rebuilds the response; a host prepares off the audio thread, so
    // waiting here makes the first blocks after it use the response at its new rate. The oversampling
    // row prepares with neither changed and so never waits.
    if (rate != previousRate || numOutputs != previousOutputs)
        space.finishLoading();
    if (echo != nullptr)
        echo->prepare(rate, numOutputs, numOutputs);
    limiter_.prepare(rate, numOutputs);
}

void TaviSillanProcessor::setTempo(float beatsPerMinute)
{
    for (TEffect* inner : {tape.get(), enhancer.get(), fetCompressor.get(), optoCompressor.get(), echo.get()})
        if (inner != nullptr)
            inner->setTempo(beatsPerMinute);
}

void TaviSillanProcessor::updateMicPre_() noexcept
{
    if (micModel < 1 || micModel > 4)
        return;
    const MicPreVoicing& v = kMicPreVoicings[micModel - 1];
    SaturationStage& stage = saturation[0];
    designFirstOrderHighpass(stage.harmonicsFilter(), v.harmonicsHighpassHz);
    designFirstOrderLowShelf(stage.inputFilter(), v.inputHz, v.inputGain);
    designShelf(stage.outputFilter(), v.outputHighShelf, v.outputHz, v.outputGain);
    stage.setMode(v.mode);
    stage.setDrive(v.drive);
    stage.setPolynomial(v.k2, v.k3, v.k4, 0.0f, 0.0f, 0.0f);
    saturation[1].copySettings(stage);
}

void TaviSillanProcessor::updateMicHighpass_() noexcept
{
    if (micHighpassOn)
        micHighpass[0].designHighpass(65.0f, 1.7f);
    else
        micHighpass[0].setIdentity();
    micHighpass[1].copySettings(micHighpass[0]);
}

void TaviSillanProcessor::updateTape_() noexcept
{
    if (tapeModel < kConsoleTapeModel)
    {
        if (tape == nullptr)
            return;
        const TapeVoicing& v = kTapeVoicings[tapeModel];
        tape->setParameter(CakeTapeSim::kTapeSpeed, v.speed, false);
        tape->setParameter(CakeTapeSim::kBias, v.bias, false);
        tape->setParameter(CakeTapeSim::kWowFlutter, v.wowFlutter, false);
        return;
    }
    const float a = tapeAmount;
    const float d = a > 0.0f ? a / 15.0f : 0.0f;
    if (tapeModel == kConsoleTapeModel)
    {
        consoleGain_ = decibelsToGain((8.0f * d + a));
        // The law reaches zero at 15.4 dB; past that the limits would swap sides.
        const float f = std::max(kLeastConsoleLimitScale, 1.0f - 0.65f * d);
        consoleClip.configure(1, 0.9f * f, -0.9f * f, 0.6f * f, -0.45f * f);
        designBandShelf(consolePre[0], 500.0f, decibelsToGain(-10.0f * d), 3000.0f,
                        decibelsToGain(-6.0f * d));
        designBandShelf(consolePost[0], 500.0f, decibelsToGain(5.0f * d), 7000.0f, decibelsToGain(-4.0f * d));
    }
    else
    {
        consoleGain_ = decibelsToGain(a);
        const float c = 1.0f - 0.5f * d;
        consoleClip.configure(1, 0.7f * c, -0.7f * c, 0.6f * c, -0.6f * c);
        designLowShelf(consolePre[0], 3.0f, 400.0f, 1.42f, 1.42f);
        designLowShelf(consolePost[0], -4.0f, 400.0f, 1.42f, 1.42f);
    }
    consolePre[1].copySettings(consolePre[0]);
    consolePost[1].copySettings(consolePost[0]);
}

void TaviSillanProcessor::updateEnhancer_() noexcept
{
    if (enhancer == nullptr)
        return;
    const EnhancerVoicing& v = kEnhancerVoicings[enhancerModel];
    enhancer->setParameter(TaviKindra::kModel, v.engine, false);
    enhancer->setParameter(TaviKindra::kVocalMod, v.vocalMod, false);
    enhancer->setParameter(TaviKindra::kCompression, v.compression, false);
}

float TaviSillanProcessor::applyRow(int index, float value, float n)
{
    const float v = value;

    switch (index)
    {
    case kMicPrePower:
    case kTapePower:
    case kEnhancerPower:
    case kMultibandPower:
    case kCompressorPower:
    case kEqPower:
    case kSpacePower:
    case kDelayPower:
    case kLimiterPower:
        matrix.setMute(static_cast<int>(std::find(std::begin(kPowerRows), std::end(kPowerRows), index) -
                                        std::begin(kPowerRows)),
                       n < 0.5f);
        break;
    case kMicPreSolo:
    case kTapeSolo:
    case kEnhancerSolo:
    case kMultibandSolo:
    case kCompressorSolo:
    case kEqSolo:
    case kSpaceSolo:
    case kDelaySolo:
    case kLimiterSolo:
        matrix.setSolo(static_cast<int>(std::find(std::begin(kPowerRows), std::end(kPowerRows), index - 1) -
                                        std::begin(kPowerRows)),
                       n > 0.5f);
        break;

    case kMicPreModel:
        micModel = static_cast<int>(v);
        updateMicPre_();
        break;
    case kMicGain:
        inputGain_.setValue(decibelsToGain(v + 3.0f)); // the scale keeps the phase sign
        break;
    case kMicPhase:
        inputGain_.setScale(n > 0.5f ? -1.0f : 1.0f);
        break;
    case kMicLevel:
        micLevel.setValue(decibelsToGain(v - 3.0f));
        break;
    case kMicPreHighpass:
        micHighpassOn = v > 0.5f;
        updateMicHighpass_();
        break;

    case kTapeModel:
        tapeModel = static_cast<int>(v);
        updateTape_();
        break;
    case kTapeAmount:
        tapeAmount = v;
        if (tapeModel >= kConsoleTapeModel)
            updateTape_();
        else if (tape != nullptr)
        {
            tape->setParameter(CakeTapeSim::kRecLevel, v - 3.0f, false);
            tape->setParameter(CakeTapeSim::kPlayBackLevel, 3.0f - v, false);
        }
        break;
    case kTapeBlend:
        tapeBlend = n;
        if (tape != nullptr)
            tape->setNormalisedParameter(CakeTapeSim::kBlend, n, false);
        break;
    case kTapeLevel:
        tapeLevel.setDb(v);
        break;

    case kEnhancerModel:
        enhancerModel = static_cast<int>(v);
        updateEnhancer_();
        break;
    case kEnhancerAmount:
        if (enhancer != nullptr)
        {
            enhancer->setParameter(TaviKindra::kDry, (1.0f - 0.3f * n) * 100.0f, false);
            enhancer->setParameter(TaviKindra::kWet, 100.0f * n, false);
        }
        break;
    case kEnhancerLevel:
        if (enhancer != nullptr)
            enhancer->setParameter(TaviKindra::kLevel, v, false);
        break;

    case kMultibandModel:
        SillanDynamicsVoicing::applyMultibandModel(debox, deEsser, static_cast<int>(v));
        break;
    case kDeboxAmount:
        debox.setAmountDb(v);
        break;
    case kDeboxFreq:
        debox.setFrequency(v);
        break;
    case kDeEsserAmount:
        deEsser.setAmountDb(v);
        break;
    case kDeEsserFreq:
        deEsser.setFrequency(v);
        break;
    case kMultibandLevel:
        multibandLevel.setDb(v);
        break;
    case kDeboxCue:
        debox.setCue(v > 0.5f);
        break;
    case kDeEsserCue:
        deEsser.setCue(v > 0.5f);
        break;

    case kExpanderGate:
        gateOn = ExpanderGate::isOnAt(v);
        gate.setThresholdDb(v);
        break;
    case kCompressorModel:
        compressor.setCompressorModel(v);
        break;
    case kCompressorAmount:
        compressor.setAmount(v, n);
        break;
    case kCompressorTime:
        compressor.setTime(n);
        break;
    case kCompressorLfSens:
        compressor.setLfSensitivity(n);
        break;
    case kCompressorLevel:
        compressor.setLevelDb(v);
        break;

    case kSpaceModel:
        space.requestRow(static_cast<int>(v));
        break;
    case kSpaceAmount:
        space.setAmountPosition(n);
        break;
    case kSpaceWide:
        space.setWidth(v);
        break;
    case kSpaceTone:
        space.setTone(v);
        break;
    case kSpaceLevel:
        space.setLevelDb(v);
        break;
    case kSpaceDepth:
        space.setPreDelaySeconds(v);
        break;
    case kReverbTimeMult:
        space.requestReverbTimeFactor(0.01f * v);
        break;

    case kDelayModel:
        if (echo != nullptr)
            applySillanDelayVoicing(*echo, static_cast<int>(v));
        break;
    case kDelayAmount:
        if (echo != nullptr)
            echo->setNormalisedParameter(BinsonEchorec::kMix, n, false);
        delayGain.setDb(4.0f * n);
        break;
    case kDelayTime:
        if (echo != nullptr)
            echo->setParameter(BinsonEchorec::kTime, v, false);
        break;
    case kSyncSpeed:
        if (echo != nullptr)
            echo->setParameter(BinsonEchorec::kSyncSpeed, v, false);
        break;
    case kDelaySync:
        if (echo != nullptr)
            echo->setParameter(BinsonEchorec::kSyncOn, v, false);
        break;
    case kDelayLevel:
        if (echo != nullptr)
            echo->setParameter(BinsonEchorec::kOutLevel, v, false);
        break;

    case kLimiterThreshold:
        limiter_.setThresholdDb(v);
        break;

    case kEqModel:
        eq.setModel(static_cast<int>(v));
        break;
    case kEqLowCut:
        eq.setLowCutFrequency(v);
        break;
    case kEqLowGain:
        eq.setLowGain(2.0f * n - 1.0f);
        break;
    case kEqLowFreq:
        eq.setLowFrequency(v);
        break;
    case kEqMidGain:
        eq.setMidGain(2.0f * n - 1.0f);
        break;
    case kEqMidFreq:
        eq.setMidFrequency(v);
        break;
    case kEqHighGain:
        eq.setHighGain(2.0f * n - 1.0f);
        break;
    case kEqHighFreq:
        eq.setHighFrequency(v);
        break;
    case kEqLevel:
        eq.setLevelDb(v);
        break;
    case kEqHighpass:
        eq.setLowCutOn(v > 0.5f);
        break;
    case kEqPosition:
        eqFirst = n < 0.5f;
        break;

    case kMasterLeft:
        masterLeft.setDb(v);
        break;
    case kMasterRight:
        masterRight.setDb(v);
        break;
    case kMasterStereoMode:
        monoSum = n < 0.5f;
        break;
    case kOversampling:
    {
        const int setting = static_cast<int>(v);
        factor = setting == 1 ? 2 : (setting == 2 ? 4 : 1);
        if (factor > 1)
            for (Oversampler& o : oversamplers)
                o.setFactor(factor);
        prepare(sampleRate, numInputs, numOutputs);
        break;
    }
    default:
        break;
    }
    return n;
}

int TaviSillanProcessor::getDisplayData(int kind, float* buffer, int count)
{
    if (buffer == nullptr || count <= 0)
        return 0;
    const int bands = std::min(count, analyser->bandCount());
    switch (kind)
    {
    case kSpectrumPositions:
        for (int i = 0; i < bands; ++i)
            buffer[i] = static_cast<float>(analyser->position(i));
        return bands;
    case kSpectrumLevels:
        for (int i = 0; i < bands; ++i)
            buffer[i] = analyser->level(i);
        analyser->takeReady();
        return bands;
    case kEqCurve:
        return eq.readCurve(buffer, count);
    case kFrequencyToPosition:
    case kPositionToFrequency:
        return eq.convertAxis(kind, buffer);
    case kSectionStates:
    {
        const int states = std::min(count, kSectionCount);
        for (int s = 0; s < states; ++s)
            buffer[s] = static_cast<float>(matrix.state(s));
        return states;
    }
    default:
        return 0;
    }
}

void TaviSillanProcessor::holdPeaks_(int point, const SampleBlock* blocks, int channels) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        const float p = blocks[c].peak();
        if (p > peakHolds[point][c])
            peakHolds[point][c] = p;
    }
}

float TaviSillanProcessor::readPeakDb_(int point, int channel) noexcept
{
    const float hold = peakHolds[point][channel];
    peakHolds[point][channel] = 0.0f;
    return hold < 1e-4f ? kNoPeakDb : 20.0f * std::log10(hold);
}

void TaviSillanProcessor::runConsole_(SampleBlock* result, SampleBlock* in) noexcept
{
    for (int c = 0; c < numInputs; ++c)
    {
        result[c] = in[c] * consoleGain_;
        consolePre[c].processBlock(result[c]);
        consoleClip.process(result[c]);
        consoleHighpass[c].processBlock(result[c]);
        consolePost[c].processBlock(result[c]);
    }
}

void TaviSillanProcessor::runFrontEnd_(SampleBlock* result, SampleBlock* in) noexcept
{
    if (runs_(kMicPreSection))
    {
        const float gain = inputGain_.smoothTowards();
        const float levelGain = micLevel.smoothTowards();
        for (int c = 0; c < numInputs; ++c)
        {
            blockScale(in[c], gain);
            if (micModel != 0)
                saturation[c].process(in[c], harmonics);
            blockScale(in[c], levelGain);
            micHighpass[c].processBlock(in[c]);
        }
        holdPeaks_(kMicPreSection, in, numInputs);
    }
    if (!runs_(kTapeSection))
    {
        copyBlocks(result, in, numInputs);
        return;
    }
    if (tapeModel >= kConsoleTapeModel)
        runConsole_(result, in);
    else
        tape->process(result, in, 0);
    const float levelGain = tapeLevel.smoothTowards();
    for (int c = 0; c < numInputs; ++c)
    {
        blockLerp(result[c], in[c], 1.0f - tapeBlend);
        blockScale(result[c], levelGain);
    }
    holdPeaks_(kTapeSection, result, numInputs);
}

void TaviSillanProcessor::processOversampled_(SampleBlock* outputs, SampleBlock* inputs) noexcept
{
    if (factor == 1)
    {
        copyBlocks(frontWork, inputs, numInputs);
        runFrontEnd_(outputs, frontWork);
        return;
    }
    // Each slice is read before its results overwrite it, so one buffer serves both ways.
    runOversampledSlices(oversamplers, oversampled, oversampled, factor, inputs, numInputs, outputs,
                         numInputs,
                         [this](SampleBlock* result, SampleBlock* work) { runFrontEnd_(result, work); });
}

void TaviSillanProcessor::updateGateLevel_(const SampleBlock* blocks) noexcept
{
    float p = blocks[0].peak();
    if (numInputs > 1)
        p = std::max(p, blocks[1].peak());
    if (!std::isfinite(p))
        return;
    if (p > gateLevel)
        gateLevel = p;
    else
        gateLevel += (p - gateLevel) * (sampleRate > 48000.0f ? 0.01f : 0.02f);
    if (gateLevel < 1e-4f)
        gateLevel = 0.0f;
}

void TaviSillanProcessor::runMaster_(SampleBlock* outputs) noexcept
{
    const float left = masterLeft.smoothTowards();
    if (numOutputs < 2)
    {
        blockScale(outputs[0], left);
        return;
    }
    const float right = masterRight.smoothTowards();
    if (monoSum)
    {
        // both halves from the values before this step
        work[0] = outputs[0] + outputs[1];
        outputs[0] = work[0] * (0.5f * left);
        outputs[1] = work[0] * (0.5f * right);
    }
    else
    {
        blockScale(outputs[0], left);
        blockScale(outputs[1], right);
    }
}

void TaviSillanProcessor::processEnabled_(SampleBlock* outputs, SampleBlock* inputs) noexcept
{
    processOversampled_(outputs, inputs);

    if (runs_(kEnhancerSection))
    {
        enhancer->process(work, outputs, 0);
        holdPeaks_(kEnhancerSection, work, numInputs);
    }
    else
        copyBlocks(work, outputs, numInputs);

    analyser->pushBlock(work);

    const bool eqRuns = runs_(kEqSection);
    if (eqRuns && eqFirst)
    {
        eq.processInPlace(work, numInputs);
        holdPeaks_(kEqSection, work, numInputs);
    }

    if (runs_(kMultibandSection))
    {
        debox.process(outputs, work);
        deEsser.process(work, outputs);
        const float levelGain = multibandLevel.smoothTowards();
        for (int c = 0; c < numInputs; ++c)
            blockScale(work[c], levelGain);
        holdPeaks_(kMultibandSection, work, numInputs);
    }

    updateGateLevel_(work);

    if (runs_(kCompressorSection))
    {
        if (gateOn)
        {
            gate.process(outputs, work);
            for (int c = 0; c < numInputs; ++c)
                blockScale(outputs[c], kCompressorDrive);
        }
        else
            for (int c = 0; c < numInputs; ++c)
                outputs[c] = work[c] * kCompressorDrive;
        compressor.activeCompressor()->process(work, outputs, 0);
        for (int c = 0; c < numInputs; ++c)
            blockScale(work[c], kCompressorMakeUp);
        holdPeaks_(kCompressorSection, work, numInputs);
    }

    if (eqRuns && !eqFirst)
    {
        eq.process(outputs, work, numInputs);
        holdPeaks_(kEqSection, outputs, numInputs);
    }
    else
        copyBlocks(outputs, work, numInputs);

    if (numInputs < numOutputs)
        blockCopy(outputs[1], outputs[0]);

    if (runs_(kSpaceSection))
    {
        space.process(outputs, numOutputs);
        holdPeaks_(kSpaceSection, outputs, numOutputs);
    }

    if (runs_(kDelaySection))
    {
        echo->process(work, outputs, 0);
        const float gain = delayGain.smoothTowards();
        for (int c = 0; c < numOutputs; ++c)
            blockScale(work[c], gain);
        holdPeaks_(kDelaySection, work, numOutputs);
    }
    else
        copyBlocks(work, outputs, numOutputs);

    if (runs_(kLimiterSection))
    {
        limiter_.process(outputs, work);
        for (int c = 0; c < numOutputs; ++c)
            limiterClip.process(outputs[c]);
    }
    else
        copyBlocks(outputs, work, numOutputs);

    runMaster_(outputs);
    holdPeaks_(kOutputPoint, outputs, numOutputs);
}

void TaviSillanProcessor::processBypassed_(SampleBlock* outputs, SampleBlock* inputs) noexcept
{
    for (int c = 0; c < std::min(numInputs, numOutputs); ++c)
    {
        if (factor > 1)
            oversamplers[c].restoreTail(outputs[c], inputs[c]);
        else
            blockCopy(outputs[c], inputs[c]);
    }
    // a mono input feeds the second output from the first, already delayed
    if (numInputs < numOutputs)
        blockCopy(outputs[1], outputs[0]);
}

bool TaviSillanProcessor::isFinite_(const SampleBlock* outputs) const noexcept
{
    for (int c = 0; c < numOutputs; ++c)
        if (!blockIsFinite(outputs[c].data()))
            return false;
    return true;
}

void TaviSillanProcessor::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    if (enabled == 0)
    {
        processBypassed_(outputs, inputs);
        return;
    }
    processEnabled_(outputs, inputs);
    if (!isFinite_(outputs))
    {
        // A non-finite input must not stay in any filter, detector or inner model.
        reset();
        for (int c = 0; c < numOutputs; ++c)
            outputs[c].fill(SampleBlock::kFillZeros);
    }
}

float TaviSillanProcessor::getMeterValue(int index)
{
    switch (index)
    {
    case kDeboxMeter:
        return debox.readMeterDb();
    case kDeEsserMeter:
        return deEsser.readMeterDb();
    case kCompressorMeter:
    {
        TEffect* active = compressor.activeCompressor();
        return active != nullptr ? active->getMeterValue(0) + 0.2f : 0.0f;
    }
    case kLimiterMeter:
        return limiter_.readMeterDb();
    case kGateLevelMeter:
        return gateLevel < 1e-5f ? -100.0f : 20.0f * std::log10(gateLevel);
    case kOutputLeftMeter:
        return readPeakDb_(kOutputPoint, 0);
    case kOutputRightMeter:
        return readPeakDb_(kOutputPoint, 1);
    default:
        break;
    }
    if (index >= 0 && index <= 70 && index % 10 == 0)
    {
        const int point = index / 10;
        const float left = readPeakDb_(point, 0);
        const float right = readPeakDb_(point, 1);
        return std::max(left, right);
    }
    return 0.0f;
}

void TaviSillanProcessor::setPower(int on)
{
    enabled = on;
}

void TaviSillanProcessor::setNonRealtime(bool nonRealtime)
{
    space.setNonRealtime(nonRealtime);
}

/*
 * Models a feedback compressor that works either on left and right with one linked gain or on mid
 * and side with separate ones. Parameter calls reach applyRow, which pushes each setting into the
 * main, mid and side records and the meters. process scales the inputs, then lets the oversampler
 * call corePass_, where the records compress and saturate the signal and the dry part is mixed
 * back in. Each record keeps one detector state between blocks, and both its gain and its
 * reduction meter come from that state. The records run at the oversampled rate, so a change of
 * rate, factor or mode must go through prepare.
 */
#include "dsp/models/Urei1176.h"

#include "dsp/filters/FilterDesigns.h"
#include "dsp/maths/Decibels.h"

#include <algorithm>
#include <cmath>

namespace
{
using PD = ParameterDescriptor;

// Rows stand in the order of the parameter indices that applyRow switches on, so a new row needs
// its enum entry at the same place. The attack and release rows span 0 to 7, but only their
// normalised position is used: 3.5 acts as 0.5.
const ParameterDescriptor kParameters[Urei1176::kParameterCount] = {
    {PD::kLinearWithOff, -48.0f, 0.0f, 0, "Input", "dB"},
    {PD::kLinearWithOff, -36.0f, 12.0f, 0, "Output", "dB"},
    {PD::kLinear, 0.0f, 7.0f, 0, "Attack", ""},
    {PD::kLinear, 0.0f, 7.0f, 0, "Release", ""},
    {PD::kStepped, 0.0f, 4.0f, 0, "Ratio", ""},
    {PD::kLinear, -48.0f, 0.0f, 0, "Side Input", "dB"},
    {PD::kLinear, -36.0f, 12.0f, 0, "Side Output", "dB"},
    {PD::kLinear, 0.0f, 7.0f, 0, "Side Attack", ""},
    {PD::kLinear, 0.0f, 7.0f, 0, "Side Release", ""},
    {PD::kStepped, 0.0f, 4.0f, 0, "Side Ratio", ""},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mode", ""},
    {PD::kLinear, 0.0f, 100.0f, 0, "Parallel", "%"},
    {PD::kLinear, -36.0f, 0.0f, 0, "Meter calibration", "dB"},
    {PD::kLinear, 0.0f, 24.0f, 0, "Fondo scala meter", "dB"},
    {PD::kStepped, 0.0f, 1.0f, 0, "Mid Solo", ""},
    {PD::kStepped, 0.0f, 1.0f, 0, "Side Solo", ""},
    {PD::kStepped, 0.0f, 2.0f, 0, "Revision", ""},
    {PD::kLinear, -15.0f, 15.0f, 0, "Master In Level", "dB"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Master Output", "dB"},
    {PD::kLinear, -15.0f, 15.0f, 0, "Harmonics", nullptr},
    {PD::kLinear, 0.0f, 15.0f, 0, "LF Sens", "dB"},
    {PD::kStepped, 0.0f, 2.0f, 0, "Oversampling", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "Out level post-parallel", nullptr},
};

// (bias, scale) of the detector by ratio position; 4 is all buttons in
const float kDetectorBias[5] = {-0.32f, -0.38f, -0.41f, -0.48f, -0.53f};
// Powers of ten, giving detector slopes of about 1, 2, 3.2, 5 and 11.2. With the bias above,
// position 0 starts to react at a level of 0.32 and position 4 only at 0.53, but then far more
// steeply.
const float kDetectorScaleExponent[5] = {0.0f, 0.3f, 0.5f, 0.7f, 1.05f};
// series attack resistance of the revisions
const float kAttackSeriesOhms[3] = {1680.0f, 680.0f, 280.0f};

// A decaying detector state is cut to zero below this, so it doesn't linger in ever smaller
// numbers during silence.
constexpr double kStateFloor = 1e-12;

double cellGain(double s)
{
    return s > 0.0 ? 1.0 / (100.0 * s * s + 1.0) : 1.0;
}

// The frequency a bilinear design must be given so that the corner lands at x (clamped below Nyquist).
float prewarped(float x, float fs)
{
    // The tangent runs to infinity at half the sample rate, so the corner is held just under it.
    // At 44.1 kHz a corner of 17 kHz comes out as about 37.3 kHz.
    const float f = std::min(0.495f * fs, x);
    return std::tan(static_cast<float>(M_PI) * f / fs) * fs / static_cast<float>(M_PI);
}

// w / (s + w) by the bilinear transform with the corner prewarped.
void designLowpassPrewarped(FirstOrderSection& section, float frequencyHz)
{
    const float w = 2.0f * static_cast<float>(M_PI) * prewarped(frequencyHz, section.sampleRate);
    section.designFromAnalog(0.0f, w, 1.0f, w);
}

// The bottom is held at -76 dB however low an off position reads. The default input of -24 dB
// becomes a gain of 0 dB.
float offsetInputDb(float value)
{
    return std::max(value, -100.0f) + 24.0f;
}
} // namespace

// ---- Record ----

void Urei1176::Record::prepare(float rate, int channels) noexcept
{
    sampleRate = rate;
    numChannels = channels;
    for (int c = 0; c < 2; ++c)
    {
        // The rates must be in place before the designs below, which read them from the filters
        // and from sampleRate. The detector state is left as it is; clearing it is up to reset().
        keyFilter[c].sampleRate = rate;
        saturation[c].setSampleRate(rate);
    }
    designKeyFilter();
    designOutputStage_();
    recompute();
}

void Urei1176::Record::reset() noexcept
{
    // A state of zero means unity gain, so the metering gain starts at 1 to agree with it.
    state = 0.0;
    meteringGain = 1.0f;
    for (int c = 0; c < 2; ++c)
    {
        keyFilter[c].reset();
        saturation[c].reset();
    }
}

// Turns the control positions into per-sample detector steps; it must run after a change of
// attack, release, ratio, revision or rate. ratio indexes five-entry tables and revision a
// three-entry one, so they must stay within 0 to 4 and 0 to 2.
void Urei1176::Record::recompute() noexcept
{
    bias = kDetectorBias[ratio];
    scale = std::pow(10.0f, kDetectorScaleExponent[ratio]);

    // The position, 0 to 1, is bent exponentially onto 1 % to 99 % of the resistance, which gives
    // fine control at the fast end. With the larger capacitance the release time constant runs
    // from about 67 ms at 0 to 1.1 s at 1.
    const double e = ((std::pow(30.0, release) - 1.0) / 29.0 * 0.98 + 0.01) * 5.0e6;
    const double releaseOhms = (5.0e6 - e) * 270000.0 / (5.0e6 - e + 270000.0) + e;
    const double f = ((std::pow(30.0, attack) - 1.0) / 29.0 * 0.98 + 0.01) * 25000.0;
    // Higher positions are slower here too: with revision 1 and the larger capacitance, the time
    // constant runs from about 0.31 ms to 5.6 ms.
    const double attackOhms = (25000.0 - f) * 470.0 / (25000.0 - f + 470.0) + kAttackSeriesOhms[revision] + f;
    // The smaller value at ratio position 4 shortens both attack and release by a quarter.
    const double capacitance = ratio == 4 ? 1.65e-7 : 2.2e-7;
    attackFactor = 1.0 / (attackOhms * capacitance * sampleRate);
    releaseFactor = 1.0 / (capacitance * sampleRate * releaseOhms);
}

// Shelves the lows down in the key only, so a higher setting makes bass trigger less reduction
// without thinning the audio. A setting of 6 dB roughly halves the lows that the detector hears.
void Urei1176::Record::designKeyFilter() noexcept
{
    designFirstOrderLowShelf(keyFilter[0], 90.0f, decibelsToGain(-lfSensDb));
    keyFilter[1].copySettings(keyFilter[0]);
}

// Sets up channel 0 for the chosen revision and copies it to channel 1 at the end, so any new
// setting belongs before that copy. The prewarped corners depend on sampleRate, which is why a
// rate change has to run this again.
void Urei1176::Record::designOutputStage_() noexcept
{
    SaturationStage& stage = saturation[0];
    stage.setPolynomial(0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    switch (revision)
    {
    case 0:
        stage.setMode(1);
        designFirstOrderHighpass(stage.harmonicsFilter(), 35.0f);
        designFirstOrderLowShelf(stage.inputFilter(), 46.0f, 1.6f);
        designFirstOrderHighShelf(stage.outputFilter(), prewarped(9000.0f, sampleRate), 0.6f);
        stage.setDriveTrim(3.0f);
        break;
    case 1:
        stage.setMode(0);
        designFirstOrderHighpass(stage.harmonicsFilter(), 9.23f);
        designFirstOrderHighpass(stage.inputFilter(), 9.23f);
        designLowpassPrewarped(stage.outputFilter(), 17000.0f);
        stage.setDriveTrim(0.7f);
        break;
    default:
        stage.setMode(1);
        designFirstOrderHighpass(stage.harmonicsFilter(), 9.23f);
        designLowpassPrewarped(stage.inputFilter(), 20000.0f);
        designFirstOrderHighShelf(stage.outputFilter(), prewarped(3000.0f, sampleRate), 1.23f);
        stage.setDriveTrim(1.0f);
        break;
    }
    saturation[1].copySettings(stage);
}

void Urei1176::Record::process(SampleBlock* outputs, const SampleBlock* inputs, const SampleBlock& key1,
                               const SampleBlock& key2) noexcept
{
    // The input gain moves once per block, while the detector's gain is worked out anew for each
    // sample.
    const float b = inputGain.smoothTowards();
    const bool stereo = numChannels > 1;
    SampleBlock keyA, keyB;
    keyFilter[0].process(keyA, key1);
    if (stereo)
        keyFilter[1].process(keyB, key2);

    double s = state;
    for (int n = 0; n < kBlockSize; ++n)
    {
        // The gain comes from the state left by the previous sample and also scales the key, so
        // detection is feedback: the more the cell reduces, the less the detector sees.
        const float g = static_cast<float>(cellGain(s)) * b;
        const float x0 = inputs[0][n];
        float d = std::fabs(g * keyA[n]);
        if (stereo)
        {
            // Both samples of a channel pair get the same g, and the detector takes the mean of
            // the two rectified keys. A key of 0.8 on one side and silence on the other counts as
            // 0.4 at unity gain, and the stereo image doesn't shift.
            const float x1 = inputs[1][n];
            d = (d + std::fabs(g * keyB[n])) * 0.5f;
            outputs[1][n] = g * x1;
        }
        outputs[0][n] = g * x0;
        const double w = (static_cast<double>(d) + bias) * scale;
        // Release drains the state during attack as well, so it settles a little below w, at w *
        // attackFactor / (attackFactor + releaseFactor). A level under the threshold makes w
        // negative, and the state then only decays towards zero.
        if (w > s)
            s += (w - s) * attackFactor - s * releaseFactor;
        else
            s -= s * releaseFactor;
    }
    state = s < kStateFloor ? 0.0 : s;

    // Blocks pass faster at higher rates, so the meter moves by a smaller step per block.
    // sampleRate already includes the oversampling factor here.
    const float follow = sampleRate <= 48000.0f ? 0.02f : 0.01f;
    meteringGain += (static_cast<float>(cellGain(state)) - meteringGain) * follow;

    const float o = outputGain.smoothTowards();
    SampleBlock harmonics;
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
    {
        // The output gain comes before the saturation stage, so raising it also drives that stage
        // harder.
        blockScale(outputs[c], o);
        saturation[c].processWithLevel(outputs[c], harmonics);
    }
}

// Each reading also moves the stored gain 4 % back towards unity, so the needle returns to 0 dB
// even when no blocks are processed. A stored 0.5 reads as about -6 dB and becomes 0.52; polling
// more often makes it fall back faster.
float Urei1176::Record::readGainReductionDb() noexcept
{
    const float db = 20.0f * std::log10(meteringGain);
    meteringGain += (1.0f - meteringGain) * 0.04f;
    return db;
}

float Urei1176::Record::readSaturationDb() noexcept
{
    // The louder channel counts. The scale is 7 dB per decade, so a level of 0.1 reads -7, and the
    // floor below keeps the logarithm away from zero.
    float level = saturation[0].decayLevel();
    if (numChannels > 1)
        level = std::max(level, saturation[1].decayLevel());
    return level < 1e-5f ? -1000.0f : 7.0f * std::log10(level);
}

// ---- Model ----

Urei1176::Urei1176() : TableModel(kParameters, kParameterCount)
{
    // Every gain starts from its row's default, so the dry path and the side controls are defined before
    // any parameter call.
    const std::pair<int, float> defaults[] = {
        {kInput, -24.0f},     {kOutput, 0.0f},      {kAttack, 3.5f},           {kRelease, 3.5f},
        {kRatio, 0.0f},       {kSideInput, -30.0f}, {kSideOutput, 6.0f},       {kSideAttack, 3.5f},
        {kSideRelease, 3.5f}, {kSideRatio, 0.0f},   {kParallel, 0.0f},         {kRevision, 1.0f},
        {kMasterInLevel, 0},  {kMasterOutput, 0},   {kHarmonics, 0.0f},        {kLfSens, 0.0f},
        {kMidSolo, 0.0f},     {kSideSolo, 0.0f},    {kOutLevelPostParallel, 0}};
    for (const auto& [index, value] : defaults)
        setParameter(index, value, false);
    // Runs after the defaults so that the designs and time constants are worked out from them at a
    // definite rate.
    prepare(44100.0f, 2, 2);
    reset();
    meters.setMode(0);
}

std::unique_ptr<TEffect> Urei1176::create()
{
    return std::make_unique<Urei1176>();
}

const ParameterDescriptor* Urei1176::parameterTable()
{
    return kParameters;
}

// Clears the signal history only; parameters stay, and the meters are reset separately where that
// is needed.
void Urei1176::reset()
{
    records.reset();
    oversampling.reset();
}

void Urei1176::prepare(float newSampleRate, int numInputs, int)
{
    // The base rate is stored, not the multiplied one, because applyRow passes it back in here;
    // otherwise each call would multiply it again. A factor of 4 at 44.1 kHz runs the records at
    // 176.4 kHz.
    sampleRate = newSampleRate;
    const float rate = sampleRate * static_cast<float>(oversampling.factor());
    records.prepare(rate, numInputs);
    meters.setSampleRate(rate);
}

int Urei1176::reportedLatency()
{
    return oversampling.latencySamples();
}

// Takes the value in the row's units along with its 0 to 1 position. The main and mid records
// share one set of controls and are always set together, so switching the mode finds both up to
// date.
float Urei1176::applyRow(int index, float value, float normalised)
{
    Record& main = records.main();
    Record& mid = records.mid();
    Record& side = records.side();
    switch (index)
    {
    case kInput:
    {
        const float v = offsetInputDb(value);
        main.inputGain.setDb(v);
        mid.inputGain.setDb(v);
        meters.input[0].setInputGainDb(v - 2.0f);
        break;
    }
    case kOutput:
        main.outputGain.setDb(value);
        mid.outputGain.setDb(value);
        // The dry path keeps its own copy of the output level, since it bypasses the record's
        // output gain.
        mainDryGain = decibelsToGain(value);
        break;
    case kAttack:
    case kRelease:
        for (Record* r : {&main, &mid})
        {
            (index == kAttack ? r->attack : r->release) = normalised;
            r->recompute();
        }
        break;
    case kRatio:
        for (Record* r : {&main, &mid})
        {
            r->ratio = static_cast<int>(value);
            r->recompute();
        }
        break;
    case kSideInput:
    {
        const float v = offsetInputDb(value);
        // The 6 dB added here is taken off again at the side output, so the level is unchanged but
        // the side detector sees a hotter signal. At the default of -30 dB the record's input gain
        // is 0 dB.
        side.inputGain.setDb(v + 6.0f);
        meters.input[1].setInputGainDb(v - 2.0f);
        break;
    }
    case kSideOutput:
        side.outputGain.setDb(value - 6.0f);
        sideDryGain = decibelsToGain(value);
        break;
    case kSideAttack:
        side.attack = normalised;
        side.recompute();
        break;
    case kSideRelease:
        side.release = normalised;
        side.recompute();
        break;
    case kSideRatio:
        side.ratio = static_cast<int>(value);
        side.recompute();
        break;
    case kMode:
        // Only a real change of mode gets through, so repeating the same value doesn't set up the
        // records again.
        if ((value > 0.5f) != records.midSide)
        {
            records.midSide = value > 0.5f;
            prepare(sampleRate, records.numChannels, records.numChannels);
        }
        break;
    case kParallel:
        parallel.setImmediate(normalised);
        break;
    case kMeterCalibration:
        meters.setCalibration(value);
        break;
    case kMeterCeiling:
        meters.setCeiling(value);
        break;
    case kMidSolo:
        records.midSolo = value > 0.5f;
        updateSolos_();
        break;
    case kSideSolo:
        records.sideSolo = value > 0.5f;
        updateSolos_();
        break;
    case kRevision:
        for (Record& r : records)
        {
            r.revision = static_cast<int>(value);
            // The revision affects both the attack resistance and the output stage, and the
            // record's prepare redoes both at its present rate.
            r.prepare(r.sampleRate, r.numChannels);
        }
        break;
    case kMasterInLevel:
        masterInput.setDb(value);
        break;
    case kMasterOutput:
        masterOutput.setDb(value);
        break;
    case kHarmonics:
    {
        // The bottom of the range all but switches the drive off. Above it, 0.7 dB per step gives
        // a drive of about 0.30 just over -15, 1 at 0 and 3.35 at +15.
        const float drive = normalised < 0.001f ? 0.001f : decibelsToGain(0.7f * value);
        for (Record& r : records)
            for (SaturationStage& stage : r.saturation)
                stage.setDrive(drive);
        break;
    }
    case kLfSens:
        for (Record& r : records)
        {
            r.lfSensDb = value;
            r.designKeyFilter();
        }
        break;
    case kOversampling:
        // The factor has to be set first, because prepare reads it to find the records' rate.
        oversampling.setFactorFromRow(value);
        prepare(sampleRate, records.numChannels, records.numChannels);
        break;
    case kOutLevelPostParallel:
        outLevelPostParallel = value > 0.5f;
        break;
    default:
        break;
    }
    return normalised;
}

void Urei1176::updateSolos_() noexcept
{
    // Solo acts through the output gains of the mid and side records, so it has no effect on the
    // main record.
    records.mid().outputGain.setScale(records.midSoloFactor());
    records.side().outputGain.setScale(records.sideSoloFactor());
    // a gain that has not run yet jumps to its new target
    for (Record* r : {&records.mid(), &records.side()})
        r->outputGain.setValue(r->outputGain.value());
}

// Compresses one block at the oversampled rate and blends it with its own input. The dry part is
// read after the records have written, so outputs must not share memory with inputs.
void Urei1176::corePass_(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) noexcept
{
    const float d = parallel.smoothTowards();
    const float g = masterOutput.smoothTowards();
    // Parallel is the compressed share: at 25 % and a master output of 0 dB, wet is 0.25 and dry
    // 0.75. At 0 % only the dry signal is heard.
    const float wet = g * d;
    const float dry = (1.0f - d) * g;
    const int numChannels = records.numChannels;

    if (records.runsMidSide())
    {
        SampleBlock mid, side;
        splitMidSide(inputs[0], inputs[1], mid, side, 0.5f);
        meters.input[0].processBlock(mid);
        meters.input[1].processBlock(side);
        SampleBlock midKey, sideKey;
        midSideKeys(inputs + 2, extraInputs, mid, side, midKey, sideKey, 0.5f);
        SampleBlock wetMid, wetSide;
        // One block goes in and one comes out, so the mid and side records must be set to a single
        // channel; the second key is read only with two.
        records.mid().process(&wetMid, &mid, midKey, midKey);
        records.side().process(&wetSide, &side, sideKey, sideKey);
        // With the switch off, the dry part follows the output level, so +6 dB doubles it; with it
        // on, the dry part ignores that level.
        const float midDry = dry * (outLevelPostParallel ? 1.0f : mainDryGain);
        const float sideDry = dry * (outLevelPostParallel ? 1.0f : sideDryGain);
        for (int n = 0; n < kBlockSize; ++n)
        {
            wetMid[n] = wetMid[n] * wet + midDry * mid[n];
            wetSide[n] = wetSide[n] * wet + sideDry * side[n];
        }
        meters.output[0].processBlock(wetMid);
        meters.output[1].processBlock(wetSide);
        // The split was scaled by 0.5, so a plain sum and difference restores left and right at
        // their original level.
        outputs[0] = wetMid + wetSide;
        outputs[1] = wetMid - wetSide;
        return;
    }

    meters.input[0].processBlock(inputs[0]);
    if (numChannels > 1)
        meters.input[1].processBlock(inputs[1]);
    records.main().process(outputs, inputs, records.leftRightKey(inputs, extraInputs, 0),
                           records.leftRightKey(inputs, extraInputs, 1));
    const float mainDry = dry * (outLevelPostParallel ? 1.0f : mainDryGain);
    for (int c = 0; c < numChannels; ++c)
    {
        for (int n = 0; n < kBlockSize; ++n)
            outputs[c][n] = outputs[c][n] * wet + mainDry * inputs[c][n];
        meters.output[c].processBlock(outputs[c]);
    }
}

void Urei1176::process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs)
{
    const int numChannels = records.numChannels;
    const int extras = std::clamp(extraInputs, 0, 2);
    const int count = numChannels + extras;
    // The extra inputs are scaled along with the audio, so the master input level moves an
    // external key by the same amount. The smoothing also runs while bypassed, and the gain has no
    // catching up to do when power returns.
    const float a = masterInput.smoothTowards();
    SampleBlock scaled[kMaxInputs];
    for (int i = 0; i < count; ++i)
        blockScaleInto(scaled[i], inputs[i], a);

    if (enabled == 0)
    {
        meters.decayBlock(numChannels);
        // Bypass passes on the unscaled inputs. The records don't run, so their detectors stay
        // where they were.
        oversampling.passThrough(outputs, inputs, numChannels);
        return;
    }

    oversampling.run(outputs, scaled, count, numChannels,
                     [&](SampleBlock* coreOut, SampleBlock* coreIn) { corePass_(coreOut, coreIn, extras); });

    if (!isFinite_(outputs))
    {
        // A non-finite input must not stay in the detectors, filters or meters.
        reset();
        // reset() leaves the meters alone, so they are cleared here as well; the block itself goes
        // out silent.
        meters.reset();
        for (int c = 0; c < numChannels; ++c)
            outputs[c].fill(SampleBlock::kFillZeros);
    }
}

bool Urei1176::isFinite_(const SampleBlock* outputs) const noexcept
{
    // One NaN or infinity anywhere makes the whole sum non-finite, so a single test covers every
    // sample and all three detector states. Summing in double keeps large but finite samples from
    // overflowing.
    double sum = records.main().state + records.mid().state + records.side().state;
    for (int c = 0; c < records.numChannels; ++c)
        for (int n = 0; n < kBlockSize; ++n)
            sum += outputs[c][n];
    return std::isfinite(sum);
}

float Urei1176::getMeterValue(int index)
{
    if (isShared(index))
        return readShared(index, records, meters);
    switch (index)
    {
    case kSaturationMeter:
        return records.mainStrip().readSaturationDb();
    case kSideSaturationMeter:
        // Without mid and side running there is no side reading, and the result is 0 rather than
        // the -1000 that stands for silence.
        return records.runsMidSide() ? records.side().readSaturationDb() : 0.0f;
    default:
        return 0.0f;
    }
}

float Urei1176::getCombinedMeterValue()
{
    return deeperGainReduction(*this);
}

void Urei1176::setPower(int on)
{
    // Takes effect at the next process call. Nothing is reset, so the detectors resume from the
    // state they had at switch-off.
    enabled = on;
}

void Urei1176::decayMeters(int elapsedMilliseconds)
{
    // Covers the level meters only; the gain reduction reading falls back through its own
    // readings.
    meters.decayFor(elapsedMilliseconds);
}

/*
 * Turns the vocal strip's dynamics controls into settings for other processors. The multiband path
 * is static: it picks a table row and hands it to the de-box band and the de-esser. The compressor
 * path works on two TEffect pointers: attach resolves parameter names to row numbers once, and the
 * control calls then send their values through those rows. The object remembers the model, the
 * time position and the attack/release base, because the FET's attack and release depend on the
 * last two together. Since attach sends nothing itself, the settings have to follow it.
 */
#include "dsp/models/SillanDynamicsVoicing.h"

#include "dsp/effect/TEffect.h"
#include "dsp/models/SillanDeEsser.h"
#include "dsp/models/SillanDeboxBand.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
// The exponent in each row equals 1 / ratio - 1, so the two must be changed together: ratio 2
// gives -0.5, 5 gives -0.8 and 3.4 gives -0.70588.
const SillanDynamicsVoicing::MultibandModel kMultibandModels[SillanDynamicsVoicing::kMultibandModelCount] = {
    {3.4f, -0.70588f, 0.02f, 0.5f, 0.4f, 0.001f, 0.1f}, {3.4f, -0.70588f, 0.02f, 0.5f, 1.0f, 0.001f, 0.1f},
    {2.0f, -0.5f, 0.04f, 1.0f, 0.4f, 0.004f, 0.3f},     {3.4f, -0.70588f, 0.08f, 0.5f, 0.4f, 0.015f, 0.1f},
    {5.0f, -0.8f, 0.015f, 0.5f, 0.4f, 0.001f, 0.1f},    {3.4f, -0.70588f, 0.005f, 0.2f, 0.4f, 0.001f, 0.05f},
};

struct CompressorModel
{
    bool opto;
    float revision; // FET models
    float ratio;    // FET models
    float optoModel;
    float base; // negative: unchanged
};

// The optical rows carry base -1 so that base_ survives a switch to them: going from model 1 to
// model 3 keeps 0.3 in the FET's attack and release.
const CompressorModel kCompressorModels[SillanDynamicsVoicing::kCompressorModelCount] = {
    {false, 1.0f, 0.0f, 0.0f, 0.5f}, {false, 1.0f, 3.0f, 0.0f, 0.3f}, {false, 0.0f, 1.0f, 0.0f, 0.5f},
    {true, 0.0f, 0.0f, 0.0f, -1.0f}, {true, 0.0f, 0.0f, 1.0f, -1.0f},
};

// Entry n belongs to FetParameter value n, and findRows compares the text exactly. Swapping two
// entries still compiles but sends each setting to the other's parameter, as attach checks just
// the count.
const char* const kFetNames[] = {"Input",
                                 "Output",
                                 "Attack",
                                 "Release",
                                 "Ratio",
                                 "Side Input",
                                 "Side Output",
                                 "Side Attack",
                                 "Side Release",
                                 "Side Ratio",
                                 "Mode",
                                 "Parallel",
                                 "Meter calibration",
                                 "Fondo scala meter",
                                 "Revision",
                                 "Master In Level",
                                 "Master Output",
                                 "Harmonics",
                                 "LF Sens",
                                 "Oversampling"};

// The same order rule holds against OptoParameter. "Sidechain" is the entry that receives the
// low-frequency sensitivity.
const char* const kOptoNames[] = {"Gain",
                                  "Peak Reduction",
                                  "Comp/Limit",
                                  "Side Gain",
                                  "Side Peak Reduction",
                                  "Side Comp/Limit",
                                  "Model",
                                  "In Level",
                                  "Mid-Side Mode",
                                  "Sidechain",
                                  "Parallel",
                                  "Output",
                                  "Meter calibration",
                                  "Fondo scala meter",
                                  "Harmonics",
                                  "Oversampling",
                                  "Time Constant modifier"};

/** Row numbers of the names in the model's table, -1 for a name it lacks (all -1 without a model). */
template <int N> void findRows(TEffect* model, const char* const (&names)[N], int (&rows)[N])
{
    // Filled first, so both early returns and unmatched names leave -1, which setValue and
    // setPosition skip.
    std::fill(std::begin(rows), std::end(rows), -1);
    if (model == nullptr)
        return;
    TEffectInfo info;
    // Has to run before the loop, which takes info.parameterCount as the length of the table.
    const ParameterDescriptor* table = model->getInfo(info);
    if (table == nullptr)
        return;
    for (int n = 0; n < N; ++n)
        for (int row = 0; row < info.parameterCount; ++row)
            if (table[row].name != nullptr && std::strcmp(table[row].name, names[n]) == 0)
            {
                // The first match wins if the table repeats a name.
                rows[n] = row;
                break;
            }
}

void setValue(TEffect* model, int row, float value) noexcept
{
    // The row arrays start as zeros, not -1, so before attach it is the null test that prevents
    // the call; after it, -1 covers missing names.
    if (model != nullptr && row >= 0)
        model->setParameter(row, value, false);
}

// Counterpart of setValue for a normalised position instead of a value in the parameter's own
// unit.
void setPosition(TEffect* model, int row, float position) noexcept
{
    if (model != nullptr && row >= 0)
        model->setNormalisedParameter(row, position, false);
}
} // namespace

const SillanDynamicsVoicing::MultibandModel& SillanDynamicsVoicing::multibandModel(int model) noexcept
{
    return kMultibandModels[std::clamp(model, 0, kMultibandModelCount - 1)];
}

void SillanDynamicsVoicing::applyMultibandModel(SillanDeboxBand& band, SillanDeEsser& deEsser,
                                                int model) noexcept
{
    const MultibandModel& m = multibandModel(model);
    band.setRatio(m.ratio);
    band.setExponent(m.exponent);
    band.setAttack(m.deboxAttackSeconds);
    band.setRelease(m.deboxReleaseSeconds);
    band.setBandQ(m.bandQ);
    deEsser.setDetectorAttack(m.detectorAttackSeconds);
    deEsser.setDetectorRelease(m.detectorReleaseSeconds);
}

void SillanDynamicsVoicing::attach(TEffect* fetCompressor, TEffect* optoCompressor)
{
    static_assert(sizeof(kFetNames) / sizeof(kFetNames[0]) == kFetParameterCount, "one name per FET setting");
    static_assert(sizeof(kOptoNames) / sizeof(kOptoNames[0]) == kOptoParameterCount,
                  "one name per opto setting");
    // Plain pointers that this class never deletes, so both effects must stay alive for as long as
    // they are attached.
    fet_ = fetCompressor;
    opto_ = optoCompressor;
    findRows(fet_, kFetNames, fetIndex_);
    findRows(opto_, kOptoNames, optoIndex_);
    // The model chosen earlier is kept, so attaching again moves active_ to the new object for
    // that model.
    active_ = kCompressorModels[model_].opto ? opto_ : fet_;
}

void SillanDynamicsVoicing::applyStartSettings() noexcept
{
    // Has to come first: it writes FET ratio 0 and an attack and release derived from the time,
    // which the lines below replace with 2 and 0.5. Those stand until a later call writes them
    // again.
    setCompressorModel(0.0f);

    setFet_(kFetInput, -24.0f);
    setFet_(kFetOutput, 0.0f);
    setFetPosition_(kFetAttack, 0.5f);
    setFetPosition_(kFetRelease, 0.5f);
    setFet_(kFetRatio, 2.0f);
    setFet_(kFetSideInput, -24.0f);
    setFet_(kFetSideOutput, 0.0f);
    setFetPosition_(kFetSideAttack, 0.5f);
    setFetPosition_(kFetSideRelease, 0.5f);
    setFet_(kFetSideRatio, 2.0f);
    setFet_(kFetMode, 0.0f);
    setFet_(kFetParallel, 100.0f);
    setFet_(kFetMeterCalibration, -14.0f);
    setFet_(kFetMeterCeiling, 3.0f);
    setFet_(kFetRevision, 1.0f);
    setFet_(kFetMasterInLevel, 0.0f);
    setFet_(kFetMasterOutput, 0.0f);
    setFetPosition_(kFetHarmonics, 0.0f);
    setFetPosition_(kFetLfSens, 0.0f);
    setFet_(kFetOversampling, 0.0f);

    for (OptoParameter p :
         {kOptoGain, kOptoPeakReduction, kOptoCompLimit, kOptoSideGain, kOptoSidePeakReduction,
          kOptoSideCompLimit, kOptoModel, kOptoInLevel, kOptoMidSideMode})
        setOpto_(p, 0.0f);
    setOptoPosition_(kOptoSidechain, 0.0f);
    setOpto_(kOptoParallel, 100.0f);
    setOpto_(kOptoOutput, 0.0f);
    setOpto_(kOptoMeterCalibration, -14.0f);
    setOpto_(kOptoMeterCeiling, 3.0f);
    setOptoPosition_(kOptoHarmonics, 0.0f);
    setOpto_(kOptoOversampling, 0.0f);
    setOpto_(kOptoTimeConstantModifier, 0.0f);
}

void SillanDynamicsVoicing::setCompressorModel(float model) noexcept
{
    // The cast drops the fraction before the clamp: 2.9 selects 2, -0.5 selects 0 and 7 selects 4.
    model_ = std::clamp(static_cast<int>(model), 0, kCompressorModelCount - 1);
    const CompressorModel& m = kCompressorModels[model_];
    if (m.opto)
    {
        active_ = opto_;
        // Model 3 sends 0 and model 4 sends 1. The FET keeps its last revision and ratio
        // meanwhile.
        setOpto_(kOptoModel, m.optoModel);
    }
    else
    {
        active_ = fet_;
        setFet_(kFetRevision, m.revision);
        setFet_(kFetRatio, m.ratio);
    }
    if (m.base >= 0.0f)
        base_ = m.base;
    // Must follow the change of base_, from which both FET positions are computed.
    applyTime_();
}

void SillanDynamicsVoicing::setAmount(float amountDb, float position) noexcept
{
    // More amount drives the input harder while the output gives half of it back: 0 dB sends -30
    // and +6, 12 dB sends -18 and 0, 24 dB sends -6 and -6.
    setFet_(kFetInput, amountDb - 30.0f);
    setFet_(kFetOutput, 6.0f - 0.5f * amountDb);
    // The optical pair covers part of its travel: positions 0 to 1 become 0 to 0.7 for peak
    // reduction and 0.2 to 0.6 for gain.
    setOptoPosition_(kOptoPeakReduction, 0.7f * position);
    setOptoPosition_(kOptoGain, 0.4f * position + 0.2f);
}

void SillanDynamicsVoicing::setTime(float position) noexcept
{
    time_ = position;
    applyTime_();
}

void SillanDynamicsVoicing::setLfSensitivity(float position) noexcept
{
    setFetPosition_(kFetLfSens, position);
    setOptoPosition_(kOptoSidechain, position);
}

void SillanDynamicsVoicing::setLevelDb(float levelDb) noexcept
{
    setFet_(kFetMasterOutput, levelDb);
    setOpto_(kOptoOutput, levelDb);
}

void SillanDynamicsVoicing::applyTime_() noexcept
{
    // Attack and release move in opposite directions around the base: time 0.25 with base 0.5
    // gives 0.675 and 0.325.
    setFetPosition_(kFetAttack, 0.7f * time_ + base_);
    setFetPosition_(kFetRelease, base_ - 0.7f * time_);
    // Independent of the base; time 0.5 gives 0, the same value as the start setting.
    setOpto_(kOptoTimeConstantModifier, 2.0f * time_ - 1.0f);
}

void SillanDynamicsVoicing::setFet_(FetParameter parameter, float value) noexcept
{
    setValue(fet_, fetIndex_[parameter], value);
}

void SillanDynamicsVoicing::setFetPosition_(FetParameter parameter, float position) noexcept
{
    setPosition(fet_, fetIndex_[parameter], position);
}

void SillanDynamicsVoicing::setOpto_(OptoParameter parameter, float value) noexcept
{
    setValue(opto_, optoIndex_[parameter], value);
}

void SillanDynamicsVoicing::setOptoPosition_(OptoParameter parameter, float position) noexcept
{
    setPosition(opto_, optoIndex_[parameter], position);
}

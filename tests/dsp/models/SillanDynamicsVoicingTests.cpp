/*
 * Checks which settings the voicing code sends to the two multiband blocks and to the two
 * compressors. For the compressors, a recording model stands in for the real one: a test attaches
 * a pair, calls one control and reads back by parameter name what arrived. Where clamping or the
 * final state matters, the same calls are repeated on the real compressors. The multiband settings
 * are compared with reference objects that were given the expected times directly.
 */
#include "dsp/dynamics/EnvelopeDetector.h"
#include "dsp/models/DynamicsLA2A.h"
#include "dsp/models/ModelInfo.h"
#include "dsp/models/SillanDeEsser.h"
#include "dsp/models/SillanDeboxBand.h"
#include "dsp/models/SillanDynamicsVoicing.h"
#include "dsp/models/Urei1176.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace
{
/** A model with a real model's parameter table that keeps the last value (clamped, in units) each
    row received, so the voicing is checked by parameter name against the real tables. */
class RecordingModel : public TEffect
{
public:
    // The table is kept by pointer and not copied, so it has to outlive the model.
    RecordingModel(const ParameterDescriptor* table, int count) : table_(table), count_(count) {}

    void reset() override {}
    const ParameterDescriptor* getInfo(TEffectInfo& info) override
    {
        return fillModelInfo(info, table_, count_, model_class::kDefaultClass, false, 0);
    }
    // This path leaves values_ alone; only setParameter() records.
    float setNormalisedParameter(int index, float normalised, bool noApply) override
    {
        return setNormalisedByTable(table_, count_, index, normalised, noApply);
    }
    // The value is stored after normaliseByTable() has handled it, since the tests expect the
    // clamped one. At time 1 the voicing asks Attack for 7 * 1.2 = 8.4 and the record must read 7.
    float setParameter(int index, float value, bool noApply) override
    {
        const float normalised = normaliseByTable(table_, count_, index, value);
        // A call with noApply is a query and must leave no record. The index check also guards the
        // table_[index] read below it.
        if (!noApply && isKnownIndex(count_, index))
            values_[table_[index].name] = value;
        return normalised;
    }
    void process(SampleBlock*, SampleBlock*, int) override {}

    bool has(const std::string& name) const { return values_.count(name) != 0; }
    // A name that was never set reads as NaN, which fails both EXPECT_NEAR and EXPECT_FLOAT_EQ. A
    // setting that did not arrive therefore cannot pass as an expected 0.
    float value(const std::string& name) const
    {
        const auto it = values_.find(name);
        return it == values_.end() ? std::nanf("") : it->second;
    }
    // Lets a test drop what its preparation sent, so that has() speaks only of later calls.
    void forget() { values_.clear(); }

private:
    const ParameterDescriptor* table_;
    int count_;
    std::map<std::string, float> values_;
};

// The voicing is given the addresses of its two neighbours here, so a copy of this struct would
// still drive the models of the original.
struct Compressors
{
    RecordingModel fet{Urei1176::parameterTable(), Urei1176::kParameterCount};
    RecordingModel opto{DynamicsLA2A::parameterTable(), DynamicsLA2A::kParameterCount};
    SillanDynamicsVoicing voicing;

    Compressors() { voicing.attach(&fet, &opto); }
};
} // namespace

TEST(SillanDynamicsVoicing, MultibandModelsSetTheBandAndTheDetectorTimes)
{
    struct Row
    {
        float ratio, exponent, attack, release, bandQ, detectorAttack, detectorRelease;
    };
    // The exponent column is 1 / ratio - 1: ratio 3.4 gives 0.29412 - 1 = -0.70588 and ratio 5
    // gives -0.8. The array takes its size from the model count, so a model added without a row
    // here is compared with zeros and fails.
    const Row rows[SillanDynamicsVoicing::kMultibandModelCount] = {
        {3.4f, -0.70588f, 0.02f, 0.5f, 0.4f, 0.001f, 0.1f},
        {3.4f, -0.70588f, 0.02f, 0.5f, 1.0f, 0.001f, 0.1f},
        {2.0f, -0.5f, 0.04f, 1.0f, 0.4f, 0.004f, 0.3f},
        {3.4f, -0.70588f, 0.08f, 0.5f, 0.4f, 0.015f, 0.1f},
        {5.0f, -0.8f, 0.015f, 0.5f, 0.4f, 0.001f, 0.1f},
        {3.4f, -0.70588f, 0.005f, 0.2f, 0.4f, 0.001f, 0.05f},
    };
    for (int model = 0; model < SillanDynamicsVoicing::kMultibandModelCount; ++model)
    {
        SCOPED_TRACE(model);
        const Row& row = rows[model];
        SillanDeboxBand band;
        SillanDeEsser deEsser;
        band.prepare(48000.0f, 2);
        deEsser.prepare(48000.0f, 2);
        // start from a different model so that every setting has to move
        SillanDynamicsVoicing::applyMultibandModel(band, deEsser, model == 2 ? 4 : 2);
        SillanDynamicsVoicing::applyMultibandModel(band, deEsser, model);

        EXPECT_FLOAT_EQ(band.ratio(), row.ratio);
        EXPECT_NEAR(band.exponent(), row.exponent, 1e-5f);
        EXPECT_FLOAT_EQ(band.attack(), row.attack);
        EXPECT_FLOAT_EQ(band.release(), row.release);
        EXPECT_FLOAT_EQ(band.bandQ(), row.bandQ);
        // The coefficients depend on the sample rate as well as on the time. Comparing them with a
        // block set directly shows that the times took effect and were not merely stored.
        SillanDeboxBand reference;
        reference.prepare(48000.0f, 2);
        reference.setAttack(row.attack);
        reference.setRelease(row.release);
        EXPECT_FLOAT_EQ(band.attackCoefficient(), reference.attackCoefficient());
        EXPECT_FLOAT_EQ(band.releaseCoefficient(), reference.releaseCoefficient());

        EnvelopeDetector detector;
        detector.prepare(48000.0f, 2);
        detector.setAttack(row.detectorAttack);
        detector.setRelease(row.detectorRelease);
        // Both detectors of the de-esser must get the same pair of times, so one reference serves
        // the two.
        for (const EnvelopeDetector* d : {&deEsser.fullBandDetector(), &deEsser.highBandDetector()})
        {
            EXPECT_FLOAT_EQ(d->attackCoefficient(), detector.attackCoefficient());
            EXPECT_FLOAT_EQ(d->releaseCoefficient(), detector.releaseCoefficient());
        }
    }
}

// Attack and release are positions 0.7 T + B and B - 0.7 T of the 0..7 range; at T = 0.5 they read
// 7 (0.35 + B) and 7 (B - 0.35), the compressor clamping a negative release to 0.
TEST(SillanDynamicsVoicing, CompressorModelsChooseTheCompressorItsVoicingAndTheTimeBase)
{
    // A row fills the columns of its own compressor; the columns of the other one are 0 and are
    // not compared.
    struct Row
    {
        int model;
        bool opto;
        float revision; // FET models
        float ratio;    // FET models
        float optoModel;
        float base;
    };
    const Row rows[SillanDynamicsVoicing::kCompressorModelCount] = {
        {0, false, 1, 0, 0, 0.5f}, {1, false, 1, 3, 0, 0.3f}, {2, false, 0, 1, 0, 0.5f},
        {3, true, 0, 0, 0, 0.3f},  {4, true, 0, 0, 1, 0.3f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.model);
        Compressors c;
        // Coming from model 0 the base would be 0.5, and the 0.3 expected of the opto rows would
        // not show that they leave it as it was.
        c.voicing.setCompressorModel(1.0f); // base 0.3, which the opto models keep
        // The call above has already set Revision on the FET model. Without this the has() checks
        // below would see that older record.
        c.fet.forget();
        c.opto.forget();
        // Model 2 is asked for as 2.7, which has to select 2; rounding to the nearest would give
        // 3.
        c.voicing.setCompressorModel(static_cast<float>(row.model) + 0.7f); // integer part

        EXPECT_EQ(c.voicing.compressorModel(), row.model);
        // The cast gives both arms of the conditional a common type, as the two members have
        // addresses of different types from the active pointer.
        EXPECT_EQ(c.voicing.activeCompressor(), row.opto ? static_cast<TEffect*>(&c.opto) : &c.fet);
        EXPECT_FLOAT_EQ(c.voicing.timeBase(), row.base);
        if (row.opto)
        {
            EXPECT_FLOAT_EQ(c.opto.value("Model"), row.optoModel);
            EXPECT_FALSE(c.fet.has("Revision"));
        }
        else
        {
            EXPECT_FLOAT_EQ(c.fet.value("Revision"), row.revision);
            EXPECT_FLOAT_EQ(c.fet.value("Ratio"), row.ratio);
            EXPECT_FALSE(c.opto.has("Model"));
        }
        // the time update follows every model change, for both compressors
        EXPECT_NEAR(c.fet.value("Attack"), 7.0f * (0.35f + row.base), 1e-5f);
        // Base 0.5 gives 7 * 0.15 = 1.05. Base 0.3 asks for 7 * -0.05, which the clamp turns into
        // 0.
        EXPECT_NEAR(c.fet.value("Release"), 7.0f * std::max(0.0f, row.base - 0.35f), 1e-5f);
        // The modifier follows 2 T - 1, so it is 0 at T = 0.5 whatever the model or base.
        EXPECT_FLOAT_EQ(c.opto.value("Time Constant modifier"), 0.0f);
    }
}

TEST(SillanDynamicsVoicing, TimeAtItsEndsAsksBeyondTheAttackRangeWhichTheCompressorClamps)
{
    struct Row
    {
        float time;
        float attack;
        float release;
        float modifier;
    };
    for (const Row& row :
         {Row{1.0f, 7.0f, 0.0f, 1.0f}, Row{0.0f, 3.5f, 3.5f, -1.0f}, Row{0.25f, 4.725f, 2.275f, -0.5f}})
    {
        SCOPED_TRACE(row.time);
        Compressors c;
        // Model 0 has base 0.5. At T = 0.25 the attack position is 0.175 + 0.5 = 0.675 and the
        // release position 0.5 - 0.175 = 0.325, which read 4.725 and 2.275 on the 0..7 range. At T
        // = 1 the positions are 1.2 and -0.2, both outside the range.
        c.voicing.setCompressorModel(0.0f);
        c.voicing.setTime(row.time);
        EXPECT_NEAR(c.fet.value("Attack"), row.attack, 1e-5f);
        EXPECT_NEAR(c.fet.value("Release"), row.release, 1e-5f);
        EXPECT_NEAR(c.opto.value("Time Constant modifier"), row.modifier, 1e-6f);
    }

    // the real compressor: position 1.2 lands on its maximum
    Urei1176 fet;
    DynamicsLA2A opto;
    SillanDynamicsVoicing voicing;
    voicing.attach(&fet, &opto);
    voicing.setCompressorModel(0.0f);
    voicing.setTime(1.0f);
    // The real compressor's record holds the position from 0 to 1, not the 0..7 reading that the
    // recording model keeps.
    EXPECT_FLOAT_EQ(fet.mainRecord().attack, 1.0f);
    EXPECT_FLOAT_EQ(fet.mainRecord().release, 0.0f);
}

TEST(SillanDynamicsVoicing, StartSettingsReachEveryNamedParameterOfBothCompressors)
{
    Compressors c;
    c.voicing.applyStartSettings();
    // The loops below walk these lists, so a listed parameter that never arrived reads as NaN and
    // fails, while one that is not listed goes unchecked.
    const std::map<std::string, float> fet = {{"Input", -24},
                                              {"Output", 0},
                                              {"Attack", 3.5},
                                              {"Release", 3.5},
                                              {"Ratio", 2},
                                              {"Side Input", -24},
                                              {"Side Output", 0},
                                              {"Side Attack", 3.5},
                                              {"Side Release", 3.5},
                                              {"Side Ratio", 2},
                                              {"Mode", 0},
                                              {"Parallel", 100},
                                              {"Meter calibration", -14},
                                              {"Fondo scala meter", 3},
                                              {"Revision", 1},
                                              {"Master In Level", 0},
                                              {"Master Output", 0},
                                              {"Harmonics", -15},
                                              {"LF Sens", 0},
                                              {"Oversampling", 0}};
    const std::map<std::string, float> opto = {{"Gain", 0},
                                               {"Peak Reduction", 0},
                                               {"Comp/Limit", 0},
                                               {"Side Gain", 0},
                                               {"Side Peak Reduction", 0},
                                               {"Side Comp/Limit", 0},
                                               {"Model", 0},
                                               {"In Level", 0},
                                               {"Mid-Side Mode", 0},
                                               {"Sidechain", 0},
                                               {"Parallel", 100},
                                               {"Output", 0},
                                               {"Meter calibration", -14},
                                               {"Fondo scala meter", 3},
                                               {"Harmonics", -15},
                                               {"Oversampling", 0},
                                               {"Time Constant modifier", 0}};
    for (const auto& [name, value] : fet)
        EXPECT_FLOAT_EQ(c.fet.value(name), value) << name;
    for (const auto& [name, value] : opto)
        EXPECT_FLOAT_EQ(c.opto.value(name), value) << name;
    // The start settings select model 0, which is a FET model.
    EXPECT_EQ(c.voicing.activeCompressor(), &c.fet);

    // on the real compressor model 0's ratio and times are overridden by the start settings
    Urei1176 realFet;
    DynamicsLA2A realOpto;
    SillanDynamicsVoicing voicing;
    voicing.attach(&realFet, &realOpto);
    voicing.applyStartSettings();
    // Model 0 by itself sets ratio 0 and, at T = 0.5, positions 0.85 and 0.15. The values 2, 0.5
    // and 0.5 therefore show that the start settings are written after the model; the reverse
    // order would lose them.
    EXPECT_EQ(realFet.mainRecord().ratio, 2);
    EXPECT_EQ(realFet.mainRecord().revision, 1);
    EXPECT_FLOAT_EQ(realFet.mainRecord().attack, 0.5f);
    EXPECT_FLOAT_EQ(realFet.mainRecord().release, 0.5f);
}

TEST(SillanDynamicsVoicing, SectionControlsReachBothCompressors)
{
    struct Row
    {
        const char* what;
        // The lambdas in the rows capture nothing, which is what lets them convert to a plain
        // function pointer.
        void (*apply)(SillanDynamicsVoicing&);
        const char* fetName;
        float fetValue;
        const char* optoName;
        float optoValue;
    };
    // A row names one parameter per compressor, so an amount takes two rows. The FET values fit
    // Input = amount - 30 and Output = 6 - amount / 2; the opto values fit 70 and 20 + 40 times
    // the fraction. Amount 12 with 0.5 thus gives -18 and 0 on one side, 35 and 40 on the other.
    const Row rows[] = {
        {"amount 0", [](SillanDynamicsVoicing& v) { v.setAmount(0.0f, 0.0f); }, "Input", -30,
         "Peak Reduction", 0},
        {"amount 0", [](SillanDynamicsVoicing& v) { v.setAmount(0.0f, 0.0f); }, "Output", 6, "Gain", 20},
        {"amount 12", [](SillanDynamicsVoicing& v) { v.setAmount(12.0f, 0.5f); }, "Input", -18,
         "Peak Reduction", 35},
        {"amount 12", [](SillanDynamicsVoicing& v) { v.setAmount(12.0f, 0.5f); }, "Output", 0, "Gain", 40},
        {"amount 24", [](SillanDynamicsVoicing& v) { v.setAmount(24.0f, 1.0f); }, "Input", -6,
         "Peak Reduction", 70},
        {"amount 24", [](SillanDynamicsVoicing& v) { v.setAmount(24.0f, 1.0f); }, "Output", -6, "Gain", 60},
        {"LF sensitivity", [](SillanDynamicsVoicing& v) { v.setLfSensitivity(0.5f); }, "LF Sens", 7.5f,
         "Sidechain", 240},
        {"level", [](SillanDynamicsVoicing& v) { v.setLevelDb(-4.0f); }, "Master Output", -4, "Output", -4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A new pair for each row keeps a value sent by an earlier row from satisfying this one.
        Compressors c;
        row.apply(c.voicing);
        EXPECT_NEAR(c.fet.value(row.fetName), row.fetValue, 1e-4f) << row.fetName;
        EXPECT_NEAR(c.opto.value(row.optoName), row.optoValue, 1e-4f) << row.optoName;
    }
}

TEST(SillanDynamicsVoicing, AMissingCompressorIsSkipped)
{
    RecordingModel opto{DynamicsLA2A::parameterTable(), DynamicsLA2A::kParameterCount};
    SillanDynamicsVoicing voicing;
    voicing.attach(nullptr, &opto);
    voicing.applyStartSettings();
    // Model 0 selects the FET compressor, which is absent here, so the active pointer is null even
    // though the opto one is attached.
    EXPECT_EQ(voicing.activeCompressor(), nullptr);
    EXPECT_FLOAT_EQ(opto.value("Parallel"), 100.0f);

    voicing.setCompressorModel(4.0f);
    EXPECT_EQ(voicing.activeCompressor(), &opto);
    // Both calls address the two compressors at once and must pass over the null one while still
    // reaching the other.
    voicing.setAmount(12.0f, 0.5f);
    voicing.setTime(1.0f);
    EXPECT_FLOAT_EQ(opto.value("Time Constant modifier"), 1.0f);
}

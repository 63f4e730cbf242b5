/*
 * Puts eight controls in front of one BinsonEchorec that makes all the sound. applyRow turns a
 * control change into one or more parameter writes on that echo, while reset, prepare, setTempo,
 * process and the meter read go straight through to it. The parameter table and kInnerIndex follow
 * the order of the Parameter enum, so one index finds a control in all three and they must be
 * changed together.
 */
#include "dsp/models/QRVEchorec.h"

#include "dsp/blocks/SampleBlock.h"
#include "dsp/models/ModelInfo.h"

#include <algorithm>

namespace
{
using PD = ParameterDescriptor;

const ParameterDescriptor kParameters[QRVEchorec::kParameterCount] = {
    {PD::kLinear, 0.0f, 10.0f, 0, "Swell", nullptr},
    {PD::kLogarithmic, 0.07f, 1.3f, 0, "Time", "s"},
    {PD::kStepped, 0.0f, 10.0f, 0, "sync_speed", nullptr},
    {PD::kStepped, 0.0f, 1.0f, 0, "sync_onoff", nullptr},
    {PD::kStepped, 0.0f, 2.0f, 0, "Selector", nullptr},
    {PD::kStepped, 0.0f, 11.0f, 0, "Switch", nullptr},
    {PD::kLinear, 0.0f, 10.0f, 0, "Mix", nullptr},
    {PD::kLinear, -15.0f, 15.0f, 0, "Out Level", "dB"},
};

// The inner index each control drives (the Switch drives the play and record switches).
constexpr int kInnerIndex[QRVEchorec::kParameterCount] = {
    BinsonEchorec::kFeedbackTop, BinsonEchorec::kTime,        BinsonEchorec::kSyncSpeed,
    BinsonEchorec::kSyncOn,      BinsonEchorec::kSelectorTop, BinsonEchorec::kPlay1Top,
    BinsonEchorec::kMix,         BinsonEchorec::kOutLevel,
};

// Heads 1-4 as bits 0-3: single heads, neighbouring pairs, alternate pairs, triples, all four.
constexpr int kSwitchHeads[QRVEchorec::kSwitchPositions] = {0b0001, 0b0010, 0b0100, 0b1000, 0b0011, 0b0110,
                                                            0b1100, 0b0101, 0b1010, 0b0111, 0b1110, 0b1111};
} // namespace

QRVEchorec::QRVEchorec()
    : TableModel(kParameters, kParameterCount, model_class::kDefaultClass, true, WhenOff::kRunsOn)
{
}

std::unique_ptr<TEffect> QRVEchorec::create()
{
    return std::make_unique<QRVEchorec>();
}

const ParameterDescriptor* QRVEchorec::parameterTable()
{
    return kParameters;
}

int QRVEchorec::headsOfSwitch(int position)
{
    return kSwitchHeads[std::clamp(position, 0, kSwitchPositions - 1)];
}

void QRVEchorec::reset()
{
    echo.reset();
}

void QRVEchorec::prepare(float sampleRate, int inputs, int outputs)
{
    echo.prepare(sampleRate, inputs, outputs);
}

// Seven controls write the one inner parameter that kInnerIndex gives. The Switch writes a play
// and a record parameter for every head instead, so its own kInnerIndex entry is not read here.
// The normalised value is returned as it came.
float QRVEchorec::applyRow(int index, float value, float normalised)
{
    if (index == kSwitch)
    {
        // The cast drops any fraction and headsOfSwitch clamps the position. Position 6 gives
        // 0b1100: heads 3 and 4 on, heads 1 and 2 off.
        const int heads = headsOfSwitch(static_cast<int>(value));
        for (int k = 0; k < BinsonEchorec::kHeads; ++k)
        {
            // Heads outside the mask are written as 0 too, so none stays on from the previous
            // position.
            const float on = ((heads >> k) & 1) != 0 ? 1.0f : 0.0f;
            echo.setParameter(BinsonEchorec::kPlay1Top + k, on, false);
            echo.setParameter(BinsonEchorec::kRec1Top + k, on, false);
        }
    }
    else
        echo.setParameter(kInnerIndex[index], value, false);
    return normalised;
}

void QRVEchorec::setTempo(float beatsPerMinute)
{
    echo.setTempo(beatsPerMinute);
}

void QRVEchorec::process(SampleBlock* outputs, SampleBlock* inputs, int)
{
    // The extra input count is ignored: the echo is told 0 whatever the caller passes.
    echo.process(outputs, inputs, 0);
}

void QRVEchorec::setPower(int on)
{
    TEffect::setPower(on);
    echo.setPower(on);
}

float QRVEchorec::getMeterValue(int index)
{
    return echo.getMeterValue(index);
}

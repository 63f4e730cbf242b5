#pragma once

#include "dsp/models/BinsonEchorec.h"
#include "dsp/models/TableModel.h"

#include <memory>

/** The compact drum echo: eight controls over a BinsonEchorec, with one twelve-position switch for the
    top heads (each position turns a combination of heads on for both play and record). */
class QRVEchorec : public TableModel
{
public:
    enum Parameter
    {
        kSwell = 0,
        kTime,
        kSyncSpeed,
        kSyncOn,
        kSelector,
        kSwitch,
        kMix,
        kOutLevel,
        kParameterCount
    };

    static constexpr int kSwitchPositions = 12;

    QRVEchorec();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();
    /** The heads (bit k = head k + 1) a Switch position turns on. */
    static int headsOfSwitch(int position);

    void reset() override;
    void prepare(float sampleRate, int numInputs, int numOutputs) override;
    void setTempo(float beatsPerMinute) override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;
    float getMeterValue(int index) override;
    /** Switches the inner echo too: off, its tail rings out as the echo's own does. */
    void setPower(int on) override;

    const BinsonEchorec& inner() const { return echo; }

protected:
    float applyRow(int index, float value, float normalised) override;

private:
    BinsonEchorec echo;
};

#pragma once

#include "dsp/models/DynamicsLA2A.h"
#include "dsp/models/ModelAdapter.h"

#include <memory>

/** DynamicsLA2A held at its second voicing (Model 1): the same rows, except that Model changes nothing.
    The inner model answers every other parameter and every meter; the gain reduction is the deeper of its
    two reduction meters. Switched off, the adapter passes its input through, delayed by the inner
    oversampling latency that it reports. */
class TTDynamicsLA3A : public CompressorAdapter<DynamicsLA2A>
{
public:
    static constexpr int kParameterCount = DynamicsLA2A::kParameterCount;

    TTDynamicsLA3A();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

    void reset() override;
    void process(SampleBlock* outputs, SampleBlock* inputs, int extraInputs) override;

private:
    float applyRow(int index, float value, float position) override;
    int reportedLatency() override;
};

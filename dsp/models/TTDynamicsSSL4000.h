#pragma once

#include "dsp/models/DynamicsSSL4000.h"
#include "dsp/models/ModelAdapter.h"

#include <memory>

/** DynamicsSSL4000 with attack, ratio and release offered in milliseconds, ratio and seconds on logarithmic
    rows: each position is passed on as the inner model's normalised position of the same row. The gain
    reduction is the deeper of the inner reduction meters. Switched off, the adapter passes its input
    through. */
class TTDynamicsSSL4000 : public CompressorAdapter<DynamicsSSL4000>
{
public:
    static constexpr int kParameterCount = DynamicsSSL4000::kParameterCount;

    TTDynamicsSSL4000();
    static std::unique_ptr<TEffect> create();
    static const ParameterDescriptor* parameterTable();

private:
    float applyRow(int index, float value, float position) override;
};

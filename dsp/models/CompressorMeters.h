#pragma once

#include "dsp/models/InputOutputMeters.h"
#include "dsp/models/MidSideRecords.h"

#include <algorithm>

/** The meter indices of the compressor models, and the readings they share: the main and side gain
    reductions of the records and the input and output level pairs; the last two indices are the main and
    side meters of a model's own colour stage, which the model reads itself. */
struct CompressorMeters
{
    enum Meter
    {
        kGainReductionMeter = 0,
        kSideGainReductionMeter,
        kInputMeter,
        kSideInputMeter,
        kOutputMeter,
        kSideOutputMeter,
        kStageMeter,
        kSideStageMeter
    };

    static bool isShared(int index) noexcept { return index >= 0 && index < kStageMeter; }

    /** The reading of a shared index. */
    template <typename Record>
    static float readShared(int index, MidSideRecords<Record>& records,
                            const InputOutputMeters& meters) noexcept
    {
        if (index == kGainReductionMeter || index == kSideGainReductionMeter)
            return records.readGainReductionDb(index == kSideGainReductionMeter);
        return meters.levelDb(static_cast<InputOutputMeters::Reading>(index - kInputMeter),
                              records.runsMidSide(), records.numChannels);
    }

    /** The deeper of a model's main and side gain reductions. */
    template <typename Model> static float deeperGainReduction(Model& model)
    {
        const float first = model.getMeterValue(kGainReductionMeter);
        return std::min(first, model.getMeterValue(kSideGainReductionMeter));
    }
};

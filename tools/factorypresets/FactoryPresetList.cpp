#include "tools/factorypresets/FactoryPresetList.h"

namespace
{
// Starting points that suit every revision; each bank applies them to its own revision. Thresholds
// are in volts (0.5 V is about -13 dBFS), compression is the curve position (0.24 is about 2.7:1,
// 0.72 and above limits), gains in dB, parallel in percent of the compressed signal.
std::vector<FactoryPreset> startingPoints()
{
    return {
        {"Drum Bus Glue",
         {{"threshold", 0.35f}, {"compression", 0.24f}, {"overeasy", 1.0f}, {"out_gain", 2.0f}}},
        {"Vocal Leveler",
         {{"threshold", 0.25f}, {"compression", 0.30f}, {"overeasy", 1.0f}, {"out_gain", 3.0f}}},
        {"Bass Control",
         {{"threshold", 0.30f}, {"compression", 0.40f}, {"out_gain", 2.0f}, {"lf_sens", 6.0f}}},
        {"Mix Bus Gentle",
         {{"threshold", 0.60f}, {"compression", 0.12f}, {"overeasy", 1.0f}, {"out_gain", 1.0f}}},
        {"Parallel Smash",
         {{"threshold", 0.10f}, {"compression", 0.72f}, {"out_gain", 8.0f}, {"parallel", 40.0f}}},
    };
}
} // namespace

const std::vector<FactoryBank>& factoryBanks()
{
    static const std::vector<FactoryBank> banks{
        {"Rev. VU Starting Points", 0, startingPoints()},
        {"Rev. XT Starting Points", 1, startingPoints()},
        {"Rev. A Starting Points", 2, startingPoints()},
    };
    return banks;
}

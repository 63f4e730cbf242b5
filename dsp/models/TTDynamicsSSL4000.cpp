#include "dsp/models/TTDynamicsSSL4000.h"

#include <algorithm>
#include <array>

namespace
{
using PD = ParameterDescriptor;
using S = DynamicsSSL4000;

// The inner rows with attack, ratio and release (main and side) in their own units.
const std::array<ParameterDescriptor, TTDynamicsSSL4000::kParameterCount> kParameters = []
{
    std::array<ParameterDescriptor, TTDynamicsSSL4000::kParameterCount> rows{};
    std::copy_n(S::parameterTable(), rows.size(), rows.begin());
    rows[S::kAttack] = {PD::kLogarithmic, 0.1f, 30.0f, 0, "Attack", "mSec"};
    rows[S::kRatio] = {PD::kLogarithmic, 2.0f, 10.0f, 0, "Ratio", ""};
    rows[S::kRelease] = {PD::kLogarithmic, 0.1f, 1.3f, 0, "Release", "Sec"};
    rows[S::kSideAttack] = {PD::kLogarithmic, 0.1f, 30.0f, 0, "Side Attack", "mSec"};
    rows[S::kSideRatio] = {PD::kLogarithmic, 2.0f, 10.0f, 0, "Side Ratio", ""};
    rows[S::kSideRelease] = {PD::kLogarithmic, 0.1f, 1.3f, 0, "Side Release", "Sec"};
    return rows;
}();
} // namespace

TTDynamicsSSL4000::TTDynamicsSSL4000() : CompressorAdapter(kParameters.data(), kParameterCount) {}

std::unique_ptr<TEffect> TTDynamicsSSL4000::create()
{
    return std::make_unique<TTDynamicsSSL4000>();
}

const ParameterDescriptor* TTDynamicsSSL4000::parameterTable()
{
    return kParameters.data();
}

float TTDynamicsSSL4000::applyRow(int index, float, float position)
{
    inner.setNormalisedParameter(index, position, false);
    return position;
}

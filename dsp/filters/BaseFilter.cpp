/*
 * Manages the six arrays behind a filter and runs buffers through the derived class's
 * processSample. The two order fields set the array lengths, so after changing one, the matching
 * allocate method must run before any other method that loops up to it.
 */
#include "dsp/filters/BaseFilter.h"

#include <algorithm>

namespace
{

double* newArray(int order)
{
    return new double[static_cast<size_t>(order + 1)]();
}

} // namespace

// The initialiser list reads order and stateOrder, which are declared ahead of the arrays and so
// already hold their defaults.
BaseFilter::BaseFilter()
    : analogDen(newArray(order)), analogNum(newArray(order)), digitalDen(newArray(order)),
      digitalNum(newArray(order)), xHistory(newArray(stateOrder)), yHistory(newArray(stateOrder))
{
}

BaseFilter::~BaseFilter()
{
    freeCoefficients_();
    freeState_();
}

void BaseFilter::freeCoefficients_() noexcept
{
    delete[] analogDen;
    delete[] analogNum;
    delete[] digitalDen;
    delete[] digitalNum;
    // Null pointers make a repeated free harmless, as delete[] ignores them.
    analogDen = analogNum = digitalDen = digitalNum = nullptr;
}

void BaseFilter::freeState_() noexcept
{
    delete[] xHistory;
    delete[] yHistory;
    xHistory = yHistory = nullptr;
}

void BaseFilter::allocateCoefficients()
{
    freeCoefficients_();
    analogDen = newArray(order);
    analogNum = newArray(order);
    digitalDen = newArray(order);
    digitalNum = newArray(order);
    clearCoefficients();
}

void BaseFilter::allocateState()
{
    freeState_();
    xHistory = newArray(stateOrder);
    yHistory = newArray(stateOrder);
    clearState();
}

void BaseFilter::clearCoefficients() noexcept
{
    for (double* array : {analogDen, analogNum, digitalDen, digitalNum})
        std::fill(array, array + order + 1, 0.0);
}

void BaseFilter::clearState() noexcept
{
    std::fill(xHistory, xHistory + stateOrder + 1, 0.0);
    std::fill(yHistory, yHistory + stateOrder + 1, 0.0);
}

int BaseFilter::copyState(const BaseFilter& other) noexcept
{
    // The lengths come from this filter, so the other one needs at least the same stateOrder.
    std::copy(other.xHistory, other.xHistory + stateOrder + 1, xHistory);
    std::copy(other.yHistory, other.yHistory + stateOrder + 1, yHistory);
    return stateOrder + 1;
}

void BaseFilter::processBuffer(const double* source, double* destination, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        destination[i] = processSample(source[i]);
}

void BaseFilter::scaleNumerator(double factor) noexcept
{
    for (int i = 0; i <= order; ++i)
        analogNum[i] *= factor;
}

void BaseFilter::normalizeAnalog() noexcept
{
    // Copied first because the last pass overwrites analogDen[order] before analogNum[order] is
    // divided.
    const double lead = analogDen[order];
    for (int i = 0; i <= order; ++i)
    {
        analogDen[i] /= lead;
        analogNum[i] /= lead;
    }
}

/*
 * Converts timed levels into a count of lit segments and a lamp state, and those into rectangles
 * to copy from the bar picture. setLevelAt holds the time logic and no timer runs, so the fall of
 * the level and the lamp's going out both wait for the next call. paint works from the stored
 * results through getLitRegion and getPeakRegion.
 */
#include "vj/gui/BarMeter.h"

#include <algorithm>
#include <cmath>

namespace vj
{

BarMeter::BarMeter(const juce::String& name, const ScaledImage& backgroundImage, const ScaledImage& barImage,
                   int barDirection, int barStart, int firstSize, int step, int count, int peakPos,
                   int peakExtent)
    : juce::Component(name), background(backgroundImage), bar(barImage), direction(barDirection),
      firstSegmentSize(firstSize), segmentStep(step), segmentCount(count), start(barStart),
      peakPosition(peakPos), peakSize(peakExtent), lastUpdateTime(juce::Time::currentTimeMillis())
{
    setOpaque(true);
}

void BarMeter::setLevel(float newLevel)
{
    setLevelAt(newLevel, juce::Time::currentTimeMillis());
}

void BarMeter::setLevelAt(float x, juce::int64 now)
{
    // A rate of 0 or less gives a decay of 1, the full range, so the level follows the input at
    // once. Otherwise, at level 0.8, rate 0.5 and 200 ms elapsed, the decay is 0.1 and an input of
    // 0.2 shows as 0.7.
    const float decay =
        decayPerSecond > 0.0f ? (float)(now - lastUpdateTime) * decayPerSecond / 1000.0f : 1.0f;
    lastUpdateTime = now;

    const float floor = std::max(0.0f, level - decay);
    // NaN compares false everywhere and falls to the floor rather than into the display.
    level = !(x >= floor) ? floor : std::min(x, 1.0f);

    const int segments = juce::roundToInt((float)segmentCount * level);
    if (x >= 1.0f)
        lastPeakTime = now;
    const bool lit = lastPeakTime + peakHoldMs >= now;

    const bool changed = segments != litSegments || lit != peakLit;
    litSegments = segments;
    peakLit = lit;
    if (changed)
        repaint();
}

juce::Rectangle<int> BarMeter::regionAlongAxis_(int position, int extent) const
{
    if (direction == upwards || direction == downwards)
        return {0, position, getWidth(), extent};
    return {position, 0, extent, getHeight()};
}

juce::Rectangle<int> BarMeter::getLitRegion() const
{
    if (litSegments <= 0)
        return {};
    // With a first size of 6, a step of 8 and 3 lit segments the length is 22; upwards from start
    // 100 that covers y 78 to 100.
    const int lengthLit = (litSegments - 1) * segmentStep + firstSegmentSize;
    const bool towardsOrigin = direction == upwards || direction == leftwards;
    return regionAlongAxis_(towardsOrigin ? start - lengthLit : start, lengthLit);
}

juce::Rectangle<int> BarMeter::getPeakRegion() const
{
    if (!peakLit || direction < upwards || direction > rightwards)
        return {};
    const bool towardsOrigin = direction == upwards || direction == leftwards;
    return regionAlongAxis_(towardsOrigin ? peakPosition - peakSize : peakPosition, peakSize);
}

void BarMeter::paint(juce::Graphics& g)
{
    g.setOpacity(1.0f);
    background.drawAt(g, 0, 0);
    for (const auto region : {getLitRegion(), getPeakRegion()})
        if (!region.isEmpty())
            bar.drawRegion(g, region, region);
}

} // namespace vj

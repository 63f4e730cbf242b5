#pragma once

#include "vj/gui/box/ScaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** A segmented bar meter drawn from two pictures of the same meter: every segment off (the
    background) and every segment lit (the bar). The lit part of the bar picture is copied over
    the background, whole segments at a time, with a peak lamp that stays lit for a hold time
    after a full-scale level.

    The owner feeds levels (0..1) at a steady rate; the level falls by at most the decay rate
    between two calls. A call repaints only when the lit segments or the lamp change. */
class BarMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum Direction
    {
        upwards = 0,
        leftwards = 1,
        downwards = 2,
        rightwards = 3,
    };

    BarMeter(const juce::String& name, const ScaledImage& background, const ScaledImage& bar, int direction,
             int start, int firstSegmentSize, int segmentStep, int segmentCount, int peakPosition,
             int peakSize);

    void setLevel(float newLevel);
    /** setLevel at a given time of juce::Time::currentTimeMillis. */
    void setLevelAt(float newLevel, juce::int64 nowMs);
    void setDecayRate(float levelPerSecond) { decayPerSecond = levelPerSecond; }
    void setPeakHoldTime(int ms) { peakHoldMs = ms; }

    float getLevel() const { return level; }
    int getLitSegments() const { return litSegments; }
    bool isPeakLit() const { return peakLit; }
    /** The part of the bar picture shown for the lit segments; empty when none is lit. */
    juce::Rectangle<int> getLitRegion() const;
    /** The part of the bar picture shown for the peak lamp; empty while it is out. */
    juce::Rectangle<int> getPeakRegion() const;

    void paint(juce::Graphics& g) override;

private:
    juce::Rectangle<int> regionAlongAxis_(int position, int extent) const;

    ScaledImage background;
    ScaledImage bar;
    int direction;
    int firstSegmentSize;
    int segmentStep;
    int segmentCount;
    int start;
    int peakPosition;
    int peakSize;
    float level = 0.0f;
    int litSegments = 0;
    bool peakLit = false;
    float decayPerSecond = 0.0f;
    int peakHoldMs = 0;
    juce::int64 lastPeakTime = 0;
    juce::int64 lastUpdateTime;
};

} // namespace vj

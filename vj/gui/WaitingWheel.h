#pragma once

#include "vj/gui/WithLambdaOnShowingChange.h"

namespace vj
{

/** A spinning wheel of spokes that shows the program is busy: the brightest spoke steps
    clockwise every 50 ms and the others fade behind it. It animates only while started and
    actually showing, so a hidden wheel costs no timer. */
class WaitingWheel : public WithLambdaOnShowingChange<juce::Component>, private juce::Timer
{
public:
    explicit WaitingWheel(const juce::String& name);
    WaitingWheel(const juce::String& name, juce::Colour colour, int numberOfSpokes);
    ~WaitingWheel() override;

    void start();
    void stop();
    void setColour(juce::Colour newColour);
    void setNumberOfSpokes(int count);
    void setWheelBackgroundColour(juce::Colour newColour);
    /** 0 makes the wheel as large as fits. */
    void setRadius(float newRadius);

    bool isAnimating() const { return isTimerRunning(); }
    int getPhase() const { return phase; }
    /** Starts or stops the animation timer as the started flag and the showing state ask. */
    void updateRunning();

    /** The colour of spoke i: the wheel colour with its alpha scaled by (n - i) / n. */
    juce::Colour getSpokeColour(int i) const;
    /** The transform that places the unit spoke i, which points up from 0.4 to 1. */
    juce::AffineTransform getSpokeTransform(int i) const;

    void paint(juce::Graphics& g) override;

private:
    void timerCallback() override;

    int numberOfSpokes = 12;
    juce::Colour colour = juce::Colours::white;
    juce::Colour backgroundColour = juce::Colours::transparentBlack;
    float radius = 0.0f;
    bool running = false;
    int phase = 0;
};

} // namespace vj

/*
 * Animates and paints a busy wheel. start, stop and every change of the showing state end in
 * updateRunning, which alone decides whether the timer runs. Each tick advances phase, and paint
 * draws one spoke shape repeatedly, turned by phase and faded by spoke index.
 */
#include "vj/gui/WaitingWheel.h"

namespace vj
{

WaitingWheel::WaitingWheel(const juce::String& name) : WithLambdaOnShowingChange<juce::Component>(name)
{
    setInterceptsMouseClicks(false, false);
    onShowingChange = [this] { updateRunning(); };
    updateRunning();
}

WaitingWheel::WaitingWheel(const juce::String& name, juce::Colour wheelColour, int spokes)
    : WaitingWheel(name)
{
    colour = wheelColour;
    setNumberOfSpokes(spokes);
}

WaitingWheel::~WaitingWheel()
{
    stopTimer();
}

void WaitingWheel::start()
{
    running = true;
    updateRunning();
}

void WaitingWheel::stop()
{
    running = false;
    updateRunning();
}

void WaitingWheel::setColour(juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void WaitingWheel::setNumberOfSpokes(int count)
{
    numberOfSpokes = juce::jmax(1, count);
    // Keeps phase below the new count: phase 10 becomes 2 when 12 spokes turn into 8.
    phase %= numberOfSpokes;
    repaint();
}

void WaitingWheel::setWheelBackgroundColour(juce::Colour newColour)
{
    backgroundColour = newColour;
    repaint();
}

void WaitingWheel::setRadius(float newRadius)
{
    radius = newRadius;
    repaint();
}

void WaitingWheel::updateRunning()
{
    const bool should = running && isShowing();
    // A timer that already runs is left alone, because starting it again would restart its 50 ms
    // wait.
    if (should && !isTimerRunning())
        startTimer(50);
    else if (!should && isTimerRunning())
        stopTimer();
}

void WaitingWheel::timerCallback()
{
    updateRunning();
    phase = (phase + 1) % numberOfSpokes;
    repaint();
}

juce::Colour WaitingWheel::getSpokeColour(int i) const
{
    return colour.withMultipliedAlpha((float)(numberOfSpokes - i) / (float)numberOfSpokes);
}

juce::AffineTransform WaitingWheel::getSpokeTransform(int i) const
{
    const auto bounds = getLocalBounds().toFloat();
    const float half = juce::jmin(bounds.getWidth(), bounds.getHeight()) / 2.0f;
    // A radius that is zero, negative or too large for the bounds falls back to the largest that
    // fits.
    const float r = (radius > 0.0f && radius < half) ? radius : half;
    const auto centre = bounds.getCentre();
    // Spoke 0 leads and higher indices trail it: with 12 spokes and phase 3, spoke 0 stands at 90
    // degrees and spoke 1 at 60.
    const float angle = (float)(phase - i) * juce::MathConstants<float>::twoPi / (float)numberOfSpokes;
    return juce::AffineTransform::rotation(angle).scaled(r).translated(centre.x, centre.y);
}

void WaitingWheel::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);

    juce::Path spoke;
    // Drawn in unit size around the origin, so the rotation turns it about the wheel's centre; a
    // radius of 50 makes it reach from 20 to 50 pixels.
    spoke.addRoundedRectangle(-0.09f, -1.0f, 0.18f, 0.6f, 0.09f);
    for (int i = 0; i < numberOfSpokes; ++i)
    {
        g.setColour(getSpokeColour(i));
        g.fillPath(spoke, getSpokeTransform(i));
    }
}

} // namespace vj

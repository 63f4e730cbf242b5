/*
 * Moves a single thumb image along a linear slider and keeps layout, drawing and mouse hits in
 * agreement. The constructor picks the image, derives the grip offset and margins from the box's
 * hit-test bounds, and applies the options last. getSliderLayout shifts the track by the grip
 * offset, so the positions JUCE passes to drawLinearSlider are grip positions, and subtracting the
 * offset gives the image edge. The sweep methods subtract the same offset to tell which area a
 * move touches.
 */
#include "vj/gui/box/FaderThumbLaF.h"

namespace vj::box
{

FaderThumbLaF::Options FaderThumbLaF::Options::withUnloadDelay(int seconds) const
{
    auto copy = *this;
    copy.unloadDelaySeconds = seconds;
    return copy;
}

FaderThumbLaF::Options FaderThumbLaF::Options::withThumbCentre(int offset) const
{
    auto copy = *this;
    copy.thumbCentre = offset;
    return copy;
}

FaderThumbLaF::Options FaderThumbLaF::Options::withHitAreaOutset(int outset) const
{
    return withHitAreaOutset(outset, outset);
}

FaderThumbLaF::Options FaderThumbLaF::Options::withHitAreaOutset(int topAndBottom, int leftAndRight) const
{
    auto copy = *this;
    copy.hitAreaOutset = juce::BorderSize<int>(topAndBottom, leftAndRight, topAndBottom, leftAndRight);
    return copy;
}

FaderThumbLaF::FaderThumbLaF(Box& box, int unloadDelaySeconds)
    : FaderThumbLaF(box, Options().withUnloadDelay(unloadDelaySeconds))
{
}

FaderThumbLaF::FaderThumbLaF(Box& box, const Options& options)
    : LookAndFeelBase(box, options.unloadDelaySeconds)
{
    setColour(juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    juce::String name;
    // The first image found wins, and its name selects the axis for the grip offset below; a plain
    // "thumb" keeps offset 0 unless the options give one.
    for (const char* candidate : {"vthumb", "hthumb", "thumb"})
        if (!box.getImage(candidate).isNull())
        {
            name = candidate;
            thumb_ = box.getImage(candidate);
            break;
        }

    if (const auto hit = box.getHitTestBounds())
    {
        if (name == "vthumb")
            thumbCentre_ = hit->getY() + hit->getHeight() / 2;
        else if (name == "hthumb")
            thumbCentre_ = hit->getX() + hit->getWidth() / 2;
        // For a thumb 40 high with hit-test bounds at y 5 and 20 high, the top margin is 5 and the
        // bottom one 40 - 20 - 5 = 15.
        margins_ = juce::BorderSize<int>(hit->getY(), hit->getX(),
                                         thumb_.getHeight() - hit->getHeight() - hit->getY(),
                                         thumb_.getWidth() - hit->getWidth() - hit->getX());
    }
    // Applied after the derived value so that an explicit offset wins.
    if (options.thumbCentre)
        thumbCentre_ = *options.thumbCentre;
    const auto& outset = options.hitAreaOutset;
    // An outset shrinks the margins and so widens the clickable area: 3 turns a margin of 5 into
    // 2. One larger than the margin makes it negative.
    margins_ = juce::BorderSize<int>(
        margins_.getTop() - outset.getTop(), margins_.getLeft() - outset.getLeft(),
        margins_.getBottom() - outset.getBottom(), margins_.getRight() - outset.getRight());
}

// A 40 pixel thumb at 100 moved by -30 gives start 70 and size 70, ending at 140, the old far
// edge. Across the axis the area starts at 0.
juce::Rectangle<int> FaderThumbLaF::getThumbSweepArea(const juce::Slider& slider, int thumbPosition,
                                                      int distance) const
{
    const bool horizontal = slider.isHorizontal();
    const int length = horizontal ? thumb_.getWidth() : thumb_.getHeight();
    const int start = distance < 0 ? thumbPosition + distance : thumbPosition;
    const int size = juce::jmax(0, length + std::abs(distance));
    return horizontal ? juce::Rectangle<int>(start, 0, size, thumb_.getHeight())
                      : juce::Rectangle<int>(0, start, thumb_.getWidth(), size);
}

juce::Rectangle<int> FaderThumbLaF::getThumbSweepAreaBetween(const juce::Slider& slider, float fromSliderPos,
                                                             float toSliderPos) const
{
    // Each end is rounded before subtracting, as drawLinearSlider does, so the area matches the
    // pixels drawn.
    const int from = juce::roundToInt(fromSliderPos), to = juce::roundToInt(toSliderPos);
    return getThumbSweepArea(slider, from - thumbCentre_, to - from);
}

// The track loses one thumb length and starts at the grip offset. With a slider 200 high, a thumb
// of 40 and an offset of 20, it runs from 20 to 180, so the image edge travels from 0 to 160 and
// stays inside.
juce::Slider::SliderLayout FaderThumbLaF::getSliderLayout(juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    auto bounds = slider.getLocalBounds();
    if (slider.isHorizontal())
    {
        // The jmin stops the track length at 0 when the slider is shorter than the thumb.
        bounds.setWidth(bounds.getWidth() - juce::jmin(bounds.getWidth(), thumb_.getWidth()));
        bounds.setHeight(thumb_.getHeight());
        bounds.setX(bounds.getX() + thumbCentre_);
    }
    else
    {
        bounds.setHeight(bounds.getHeight() - juce::jmin(bounds.getHeight(), thumb_.getHeight()));
        bounds.setWidth(thumb_.getWidth());
        bounds.setY(bounds.getY() + thumbCentre_);
    }
    layout.sliderBounds = bounds;
    return layout;
}

void FaderThumbLaF::drawLinearSlider(juce::Graphics& g, int x, int y, int, int, float sliderPos, float, float,
                                     juce::Slider::SliderStyle, juce::Slider& slider)
{
    g.setColour(slider.findColour(juce::Slider::backgroundColourId));
    g.fillRect(slider.getLocalBounds());
    const int r = juce::roundToInt(sliderPos);
    const auto at =
        slider.isHorizontal() ? juce::Point<int>(r - thumbCentre_, y) : juce::Point<int>(x, r - thumbCentre_);
    drawWidgetImage(g, slider, thumb_, false, at);
}

bool FaderThumbLaF::hitTest(juce::Component& component, int x, int y)
{
    auto area = margins_.subtractedFrom(component.getLocalBounds());
    // Keeps the area at least as large as the hit-test bounds when the margins eat up a small
    // component; the top left corner stays put.
    if (const auto hit = getBox().getHitTestBounds())
        area.setSize(juce::jmax(area.getWidth(), hit->getWidth()),
                     juce::jmax(area.getHeight(), hit->getHeight()));
    return area.contains(x, y);
}

} // namespace vj::box

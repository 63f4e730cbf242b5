/*
 * Loads two sets of state images from a box when the look-and-feel is constructed, one for each
 * toggle state, and draws a button from the set that matches its state. Gaps in a set are filled
 * at load time, so drawing only picks a set and hands it to drawStateImage.
 */
#include "vj/gui/box/SwitchLaF.h"

namespace vj::box
{

namespace
{
/** The first of the box's images under the names that is not empty, or the fallback. */
ScaledImage firstOf(Box& box, std::initializer_list<juce::String> names, const ScaledImage& fallback)
{
    for (const auto& name : names)
        if (const auto& image = box.getImage(name); !image.isNull())
            return image;
    return fallback;
}
} // namespace

SwitchLaF::SwitchLaF(Box& box, Type type, int unloadDelaySeconds)
    : StationaryWidgetLookAndFeelBase(box, unloadDelaySeconds)
{
    // The row number is the Type value, so the rows must keep the enum's order: upDown (2) loads
    // on_ from "up" and off_ from "down".
    static const char* const names[][2] = {{"on", "off"},  {"off", "on"},     {"up", "down"},
                                           {"down", "up"}, {"left", "right"}, {"right", "left"},
                                           {"in", "out"},  {"out", "in"}};
    // A value outside 0 to 7 would index past the table; it leaves both sets default-constructed.
    if (type >= onOff && type <= outIn)
    {
        on_ = loadStateImages_(names[type][0]);
        off_ = loadStateImages_(names[type][1]);
    }
}

SwitchLaF::StateImages SwitchLaF::loadStateImages_(const juce::String& baseName)
{
    auto& box = getBox();
    StateImages images;
    images.normal = box.getImage(baseName);
    images.over = firstOf(box, {baseName + "_over", baseName + "-over"}, images.normal);
    // Falls back to the over image, so over must be set first: with only "on" and "on_over" in the
    // box, a pressed button shows "on_over".
    images.pressed = firstOf(box, {baseName + "_pressed", baseName + "-pressed", "mid"}, images.over);
    // The fallback here is an empty image, not the normal one.
    images.disabled = firstOf(box, {baseName + "_disabled", baseName + "-disabled", "disabled"}, {});
    return images;
}

void SwitchLaF::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                     bool highlighted, bool down)
{
    drawStateImage(g, button, getStateImages(button.getToggleState()), highlighted, down);
}

} // namespace vj::box

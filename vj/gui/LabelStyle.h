#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace vj
{

/** How a framework value or info label looks and whether it takes clicks. */
struct LabelStyle
{
    juce::Justification justification = juce::Justification::centredLeft;
    juce::Font font;
    float minimumHorizontalScale = 0.0f;
    bool interceptsMouseClicks = false;
    juce::BorderSize<int> border{1, 5, 1, 5};
    std::map<int, juce::Colour> colours;
    juce::LookAndFeel* lookAndFeel = nullptr;
};

/** A new label with empty text in the style; owned by the caller. */
juce::Label* makeInfoLabel(const juce::String& name, const LabelStyle& style);

} // namespace vj

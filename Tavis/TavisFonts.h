#pragma once

#include <juce_graphics/juce_graphics.h>

/** The family's typefaces from the process-wide asset repository ("Myriad Pro Regular",
    "Myriad Pro Semibold"); JUCE's default sans-serif typeface when the repository lacks one. */
namespace TavisFonts
{
juce::Typeface::Ptr getTypeface(const juce::String& name);
juce::Font getFont(const juce::String& name, float height);
} // namespace TavisFonts

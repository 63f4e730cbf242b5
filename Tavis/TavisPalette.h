#pragma once

#include <juce_graphics/juce_graphics.h>

/** The family's colours, shared by its look-and-feels, editors, toolbar and panels. */
struct TavisPalette
{
    static constexpr juce::uint32 background = 0xff000000;
    static constexpr juce::uint32 controlFill = 0xff282828;
    static constexpr juce::uint32 text = 0xffbcbbb5;
    static constexpr juce::uint32 accent = 0xffeb6046;
    /** Text and icons drawn on the accent colour; equal to controlFill by choice, not by definition. */
    static constexpr juce::uint32 accentText = 0xff282828;
    static constexpr juce::uint32 disabledFill = 0xff161616;
    static constexpr juce::uint32 disabledText = 0xff40403e;
};

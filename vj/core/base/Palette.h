#pragma once

#include <juce_graphics/juce_graphics.h>

/** The framework's palette (all opaque ARGB). */
namespace vj::Palette
{

/** Off-white: backgrounds, highlighted text. */
inline const juce::Colour snow{0xFFF1F0ED};
/** Light grey: scroll bars, gloss ends, separators. */
inline const juce::Colour mist{0xFFDEDDDB};
/** Dark brown-grey: text, arrows, glyphs. */
inline const juce::Colour ink{0xFF413B33};
/** Red: selections, ticks, links, progress. */
inline const juce::Colour accent{0xFFC1272D};
/** Background of the framework's dialog windows. */
inline const juce::Colour dialogBackground{0xFF5A5A5A};

} // namespace vj::Palette

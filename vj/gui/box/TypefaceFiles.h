#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vj
{

/** A run of character codes; a list of ranges ends with an element whose count is 0. */
struct GlyphRange
{
    juce::uint32 first = 0;
    juce::uint32 count = 0;
};

/** Style flags of a typeface file: bit 0 bold, bit 1 italic. */
enum TypefaceStyleFlags
{
    typefaceBold = 1,
    typefaceItalic = 2
};

/** A typeface from serialised juce::CustomTypeface data (read in place, not copied), or null
    when the data is not a well-formed typeface. */
juce::Typeface::Ptr loadCustomTypeface(const void* data, size_t size);

/** Replaces the file with the serialised typeface; false when it cannot be created or written. */
bool writeTypefaceFile(juce::CustomTypeface& typeface, const juce::File& file);

bool isSystemFontInstalled(const juce::String& fontName, const juce::String& style);

/** Copies the glyphs of the ranges from a source typeface into a new custom typeface named
    name, with the source's ascent and the style of styleFlags. */
std::unique_ptr<juce::CustomTypeface> copyGlyphs(juce::Typeface& source, const juce::String& name,
                                                 int styleFlags, const GlyphRange* ranges);

/** Codes 0 to 255 plus bullet, black circle and infinity: what the framework's fonts keep. */
const GlyphRange* getLatin1GlyphRanges();

/** Serialises the glyph ranges of an installed font into a typeface file named after the file. */
bool serialiseSystemFont(const juce::String& fontName, const juce::String& style, int styleFlags,
                         const juce::File& file, const GlyphRange* ranges);
bool serialiseSystemFontLatin1(const juce::String& fontName, const juce::String& style,
                               const juce::File& file);

/** Rewrites a typeface file with new style flags and name (the file's name when empty). */
bool restyleTypefaceFile(const juce::File& file, int styleFlags, const juce::String& name);

} // namespace vj

/*
 * Builds custom typefaces from installed fonts and stores them in files, or changes the name and
 * style of a stored one. Serialising looks up the source font, copies the wanted glyph ranges,
 * sets name, ascent and style, and writes the file. Restyling reads the whole file into memory
 * first, because writeTypefaceFile deletes it before writing.
 */
#include "vj/gui/box/TypefaceFiles.h"

#include "vj/gui/box/AssetData.h"

namespace vj
{

namespace
{
void setStyle(juce::CustomTypeface& typeface, const juce::String& name, float ascent, int styleFlags)
{
    typeface.setCharacteristics(name, ascent, (styleFlags & typefaceBold) != 0,
                                (styleFlags & typefaceItalic) != 0, 0);
}
} // namespace

juce::Typeface::Ptr loadCustomTypeface(const void* data, size_t size)
{
    return assetdata::loadSerialisedTypeface(data, size);
}

bool writeTypefaceFile(juce::CustomTypeface& typeface, const juce::File& file)
{
    // A juce::FileOutputStream starts at the end of an existing file, so without the delete the
    // new typeface would be appended to the old data.
    file.deleteFile();
    if (!file.create())
        return false;
    juce::FileOutputStream out(file);
    if (!out.openedOk() || !typeface.writeToStream(out))
        return false;
    // The stream buffers its output, so an error such as a full disk may appear only at the flush;
    // the status is read after it.
    out.flush();
    return out.getStatus().wasOk();
}

bool isSystemFontInstalled(const juce::String& fontName, const juce::String& style)
{
    // Both names must match exactly, including upper and lower case.
    return juce::Font::findAllTypefaceNames().contains(fontName) &&
           juce::Font::findAllTypefaceStyles(fontName).contains(style);
}

std::unique_ptr<juce::CustomTypeface> copyGlyphs(juce::Typeface& source, const juce::String& name,
                                                 int styleFlags, const GlyphRange* ranges)
{
    auto typeface = std::make_unique<juce::CustomTypeface>();
    // A null list gives a typeface with no glyphs. The loop ends on the count alone, since a range
    // may well start at code 0.
    for (auto* r = ranges; r != nullptr && r->count != 0; ++r)
        typeface->addGlyphsFromOtherTypeface(source, (juce::juce_wchar)r->first, (int)r->count);
    setStyle(*typeface, name, source.getAscent(), styleFlags);
    return typeface;
}

const GlyphRange* getLatin1GlyphRanges()
{
    static const GlyphRange ranges[] = {{0, 256}, {0x2022, 1}, {0x25cf, 1}, {0x221e, 1}, {0, 0}};
    return ranges;
}

bool serialiseSystemFont(const juce::String& fontName, const juce::String& style, int styleFlags,
                         const juce::File& file, const GlyphRange* ranges)
{
    // JUCE may substitute another typeface for a name it does not find, so a null check on the
    // pointer alone would not catch a missing font.
    if (!isSystemFontInstalled(fontName, style))
        return false;
    auto source = juce::Font(fontName, style, 1.0f).getTypefacePtr();
    if (source == nullptr)
        return false;
    auto typeface = copyGlyphs(*source, file.getFileNameWithoutExtension(), styleFlags, ranges);
    return writeTypefaceFile(*typeface, file);
}

bool serialiseSystemFontLatin1(const juce::String& fontName, const juce::String& style,
                               const juce::File& file)
{
    auto source = juce::Font(fontName, style, 1.0f).getTypefacePtr();
    if (source == nullptr)
        return false;
    auto typeface = copyGlyphs(*source, file.getFileNameWithoutExtension(), 0, getLatin1GlyphRanges());
    return writeTypefaceFile(*typeface, file);
}

bool restyleTypefaceFile(const juce::File& file, int styleFlags, const juce::String& name)
{
    juce::MemoryBlock data;
    if (!file.existsAsFile() || !file.loadFileAsData(data) ||
        !assetdata::isValidSerialisedTypeface(data.getData(), data.getSize()))
        return false;

    // The stream reads the block in place, so data must outlive it.
    juce::MemoryInputStream in(data, false);
    juce::CustomTypeface typeface(in);
    // The ascent is passed back in because setCharacteristics sets all the values at once.
    setStyle(typeface, name.isNotEmpty() ? name : file.getFileNameWithoutExtension(), typeface.getAscent(),
             styleFlags);
    return writeTypefaceFile(typeface, file);
}

} // namespace vj

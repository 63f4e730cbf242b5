#pragma once

#include "vj/core/base/Folders.h"
#include "vj/gui/box/BoxCipher.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace vj::testing
{

/** One archive entry of a fixture: its name in the archive and its bytes. */
struct ZipEntry
{
    juce::String name;
    juce::MemoryBlock data;
};

inline juce::MemoryBlock textData(const juce::String& text)
{
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

/** A PNG of the given pixel size filled with one colour. */
inline juce::MemoryBlock pngData(int width, int height, juce::Colour colour = juce::Colours::red)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock enciphered(juce::MemoryBlock data)
{
    vj::box::applyCipher(data.getData(), data.getSize());
    return data;
}

inline juce::MemoryBlock zipData(const std::vector<ZipEntry>& entries, int compression = 0)
{
    juce::ZipFile::Builder builder;
    for (const auto& e : entries)
    {
        // An empty block is not copied: JUCE's MemoryBlock copy passes a null pointer to memcpy.
        auto* stream = e.data.isEmpty() ? new juce::MemoryInputStream(nullptr, 0, false)
                                        : new juce::MemoryInputStream(e.data, true);
        builder.addEntry(stream, compression, e.name, juce::Time(2024, 0, 1, 0, 0));
    }
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}

/** A fresh folder below this test process's data root. */
inline juce::File freshFolder(const juce::String& name)
{
    auto folder = vj::getDataRootForTesting().getChildFile(name + "-" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}

inline juce::File writeFile(const juce::File& file, const juce::MemoryBlock& data)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData(data.getData(), data.getSize());
    return file;
}

} // namespace vj::testing

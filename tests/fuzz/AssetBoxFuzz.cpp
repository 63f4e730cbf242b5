// libFuzzer target: every input is an asset box, either as the archive bytes themselves or as
// the entries of an archive built from them (frames, an image, a font, a drawable, enciphered
// copies), and every kind of content is asked for.

#include "FuzzSupport.h"

#include "vj/gui/box/Box.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
juce::MemoryBlock archiveOf(const uint8_t* data, size_t size)
{
    static const char* const names[] = {"0.png",         "1.png",     "image.png", "font.ttf",
                                        "face.typeface", "shape.svg", "2.png.rc4", "shape2.svg.rc4"};
    juce::ZipFile::Builder builder;
    const size_t parts = std::size(names);
    const size_t chunk = size / parts + 1;
    for (size_t i = 0; i < parts && i * chunk < size; ++i)
    {
        const auto length = std::min(chunk, size - i * chunk);
        builder.addEntry(new juce::MemoryInputStream(data + i * chunk, length, true), 0, names[i],
                         juce::Time(2024, 0, 1, 0, 0));
    }
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vj::fuzz::productCore(); // JUCE and the data folders
    if (size == 0)
        return 0;

    const auto file = vj::fuzz::temporaryRoot().getChildFile("fuzz.box");
    const bool rawArchive = (data[0] & 1) != 0;
    const auto bytes = rawArchive ? juce::MemoryBlock(data + 1, size - 1) : archiveOf(data + 1, size - 1);
    vj::fuzz::requireThat(file.replaceWithData(bytes.getData(), bytes.getSize()));

    vj::box::Box box(file);
    for (int frame = 0; frame < std::min(box.getNumFrames(), 4); ++frame)
        box.getFrame(frame);
    for (const auto* key : {"image", "0", "2"})
        box.getImage(key);
    for (const auto* key : {"font", "face"})
        box.getFont(key, 12.0f);
    for (const auto* key : {"shape", "shape2"})
        box.getDrawable(key);
    box.getHitTestBounds();
    return 0;
}

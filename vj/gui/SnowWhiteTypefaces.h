#pragma once

#include <cstddef>

/** The snow-white theme's typefaces, serialised juce::CustomTypeface data that the build
    generates from the project's fonts and embeds in the library. */
namespace vj::SnowWhiteTypefaces
{

struct Data
{
    const unsigned char* bytes;
    size_t size;
};

/** "Myriad Pro Regular", "Myriad Pro Semibold" and "Myriad Pro Bold". */
Data regular();
Data semibold();
Data bold();

} // namespace vj::SnowWhiteTypefaces

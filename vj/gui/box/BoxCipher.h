#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The key of enciphered asset data is a build setting (CMake cache variable
// VANTOR_BOX_CIPHER_KEY): four 32-bit words shared by the library and the asset generator.
#ifndef VANTOR_BOX_CIPHER_KEY_WORDS
#error "VANTOR_BOX_CIPHER_KEY_WORDS must be defined by the build"
#endif

namespace vj::box
{

/** The 16-byte key, assembled at run time from the four words (each stored little-endian). */
std::array<juce::uint8, 16> makeCipherKey();

/** Enciphers or deciphers a buffer in place with a fresh keystream; both directions are the same. */
void applyCipher(void* data, size_t size);

} // namespace vj::box

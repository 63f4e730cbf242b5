#pragma once

#include <juce_core/juce_core.h>

namespace vj::PresetNames
{

/** Longest exported file name, in UTF-8 bytes, extension included: file systems hold 255 bytes, and
    a file is written through a temporary one beside it whose name is 13 bytes longer. */
constexpr int kMaxFileNameBytes = 240;

/** The one rule for preset and bank names, whatever they come from (a prompt, a preset or bank file,
    a pasted or host state, the database): line breaks, tabs and other spaces become one space,
    control, direction and invisible format characters are removed, the text is trimmed and held to
    maxLength characters (0 for any number). The result may be empty; see `cleanOr`. */
juce::String clean(const juce::String& name, int maxLength);

/** `clean` at the preset name limit, or whenBlank when nothing is left. */
juce::String cleanOr(const juce::String& name, const juce::String& whenBlank);

/** The file name a preset of that name is written to: the cleaned name without the characters file
    names refuse and without leading dots (never hidden, never empty: `PresetManager::kUntitledName`
    stands in), cut at a character boundary so that it and the extension fit kMaxFileNameBytes. */
juce::String fileNameFor(const juce::String& name, const juce::String& extension);

} // namespace vj::PresetNames

#pragma once

#include <juce_core/juce_core.h>

namespace vj
{
/** The redirection of the data roots a binary starts with: none in the shipped plug-ins. Binaries
    built for host-level tests compile InitialDataRoot.cpp again with VJ_TEST_DATA_ROOT="<path>" into
    their own link, which fixes their roots inside the build tree. */
juce::File initialDataRoot();
} // namespace vj

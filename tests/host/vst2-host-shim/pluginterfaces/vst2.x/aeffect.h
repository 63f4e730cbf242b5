#pragma once
// The test host's view of the VST2 interface, with two structures at the size plug-ins write:
// - fst declares the speaker list of a speaker arrangement as a flexible array, while JUCE's
//   hosting code sizes the structure for eight speakers and writes them;
// - fst declares the pin properties without the 48 reserved bytes that follow the short label in
//   the format's structure, into which plug-ins write (JUCE's wrapper ends the short label there).
// Declaring both at full size keeps the host's allocations large enough.
#define FST2VST 1
#define speakers                                                                                             \
    speakers[8];                                                                                             \
    char vantorTrailingSpeakers_
#define shortLabel                                                                                           \
    shortLabel[8];                                                                                           \
    char vantorPinPropertiesFuture_[40];                                                                     \
    char vantorPinPropertiesEnd_
#include <pluginterfaces/fst/fst.h>
#undef shortLabel
#undef speakers

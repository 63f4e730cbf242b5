#pragma once
// The test host's view of the VST2 interface. fst declares the speaker list of a speaker
// arrangement as a flexible array, while JUCE's hosting code sizes the structure for eight
// speakers and writes them; declaring eight here keeps the host's allocations large enough.
#define FST2VST 1
#define speakers speakers[8]; char vantorTrailingSpeakers_
#include <pluginterfaces/fst/fst.h>
#undef speakers

#pragma once

#include <mutex>

/** Held by the plug-in's format entries (the VST2 main function, the VST3 factory's creation)
    while JUCE's wrapper makes an instance.

    Each JUCE wrapper holds a juce::ScopedJuceInitialiser_GUI and a reference to JUCE's plug-in
    message thread. The initialisers' count and the message manager the first of them makes are
    unguarded, and freeing the last of them shuts the GUI library down: two first instances made on
    two host threads at once could make two message managers, or shut the library down under the
    other. The first guard sets the library up once, for as long as the library is loaded, and
    guards are held one at a time, so wrappers are made one at a time. */
class FormatEntryGuard
{
public:
    FormatEntryGuard();

private:
    std::lock_guard<std::mutex> lock;
};

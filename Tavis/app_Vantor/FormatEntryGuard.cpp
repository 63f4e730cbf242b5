#include "Tavis/app_Vantor/FormatEntryGuard.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <memory>

namespace
{
/** The GUI library's set-up and JUCE's plug-in message thread, as the wrappers hold them. The
    thread is held too: freeing it stops the message manager's dispatch for good. */
struct LibrarySetup
{
    juce::ScopedJuceInitialiser_GUI initialiser;
    juce::SharedResourcePointer<juce::MessageThread> messageThread;
};

/** Frees the set-up when the library unloads, unless a host left instances alive: those keep it,
    as they would keep their own. */
class LibrarySetupOwner
{
public:
    ~LibrarySetupOwner()
    {
        if (setup->messageThread.getReferenceCount() > 1)
            (void)setup.release();
    }

private:
    std::unique_ptr<LibrarySetup> setup = std::make_unique<LibrarySetup>();
};

std::mutex& creationLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

FormatEntryGuard::FormatEntryGuard() : lock(creationLock())
{
    static const LibrarySetupOwner librarySetup;
}

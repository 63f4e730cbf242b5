/*
 * Keeps the plug-in's start state, its two comparison slots and the notes, and tells listeners
 * about changes. Construction writes a default state file, loads the initial one and then fills
 * the second slot from the result. Later edits of notes go to the setup first; when it accepts
 * them, the state is marked dirty and the listeners are called. The active slot lives in the setup
 * itself, while the other is held as a memory block.
 */
#include "Tavis/TavisCore.h"

#include "vj/core/PluginResources.h"
#include "vj/core/base/Folders.h"
#include "vj/presets/PresetManager.h"
#include "vj/presets/PresetNames.h"

TavisCore::TavisCore(const Settings& settings) : vj::PluginCore(settings)
{
    // A core built without ready resources has no setup (the resources may become ready meanwhile,
    // made by a core on another thread): it stays the fallback processor's inner part.
    if (getSetup() == nullptr)
        return;

    enableInPlaceStateLoading();
    disableLockedStateLoading();

    const auto folder = vj::PluginResources::getInstance()->getUserDataFolder();
    defaultStateFile = folder.getChildFile("default.bin");
    initialStateFile = folder.getChildFile("initial.bin");

    // At this point the state is still the freshly built one, so the default file is renewed at
    // each construction. The initial file is copied from it just when missing, which preserves one
    // that already exists.
    writeStateFile(defaultStateFile, 0);
    if (!initialStateFile.existsAsFile())
        vj::copyFileAtomically(defaultStateFile, initialStateFile);
    // A successful writeStateFile has set a source preset name, which is cleared again before the
    // initial state loads.
    getSetup()->setSourcePresetName({});

    if (initialStateFile.existsAsFile() && initialStateFile.getSize() > 0)
        loadStateFromFile(initialStateFile, {});

    // Both slots start out equal. Without this the first slot switch would read an empty block.
    storeStateInOtherSlot();
}

TavisCore::~TavisCore() = default;

juce::String TavisCore::admissiblePresetName(const juce::String& name)
{
    const auto cleaned = vj::PresetNames::clean(name, vj::PresetManager::kMaxPresetNameLength);
    // The comparison follows the cleaning, so a name that turns into the reserved one by cleaning
    // gets the suffix too.
    return cleaned == kInitialPresetName ? cleaned + " (imported)" : cleaned;
}

// Version 1.2 as VST3 with build number 34 gives "1.2 (VST3, Intel 64-bit, #34)". A build number
// of 0 or less and an empty tag are left out.
juce::String TavisCore::getVersionText(bool withBuildTag) const
{
    juce::String text = getVersionNumber() + " (" + getWrapperTypeName() + ", Intel 64-bit";
    if (getBuildNumber() > 0)
        text << ", #" << getBuildNumber();
    if (withBuildTag && getBuildTag().isNotEmpty())
        text << ", " << getBuildTag();
    return text + ")";
}

juce::String TavisCore::getWrapperTypeName() const
{
    switch (wrapperType)
    {
    case wrapperType_Undefined:
        return "Undefined";
    case wrapperType_VST:
        return "VST2";
    case wrapperType_VST3:
        return "VST3";
    case wrapperType_AudioUnit:
        return "AU";
    case wrapperType_AAX:
        return "AAX";
    case wrapperType_Standalone:
        return "App";
    default:
        return "Unknown";
    }
}

juce::Result TavisCore::writeStateFile(const juce::File& file, int presetId)
{
    const auto path = file.getFullPathName();
    if (file.isDirectory())
        return juce::Result::fail("\"" + path + "\" already exists and is a directory");

    juce::MemoryBlock state;
    writeState(state, 1);

    // The old file stays until the new content is complete on disk.
    juce::TemporaryFile temporary(file);
    {
        // The inner block closes the stream before the temporary file replaces the target; Windows
        // may refuse to move a file that is still open.
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk())
            return juce::Result::fail("Unable to write to \"" + path + "\"");
        const bool written = out.write(state.getData(), state.getSize());
        // Buffered data can fail as late as the flush, so the status is checked after it, besides
        // the result of write.
        out.flush();
        if (!written || out.getStatus().failed())
            return juce::Result::fail("An error occurred when writing to \"" + path + "\"");
    }
    if (!temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail("\"" + path + "\" already exists and cannot be replaced");

    // Reached just when the file is in place, so a failed write leaves the dirty flag, the source
    // preset and the undo history alone. A presetId of 7 is stored as "7", 0 or less as an empty
    // string.
    setStateDirty(false, true);
    setSourcePreset({}, kInitialPresetName, presetId > 0 ? juce::String(presetId) : juce::String());
    resetUndoHistory(kInitialPresetName);
    return juce::Result::ok();
}

void TavisCore::storeStateInOtherSlot()
{
    writeState(otherSlotState, 0);
}

void TavisCore::selectABSlot(bool slotA)
{
    // Selecting the active slot again must do nothing, since the code below would swap the states.
    if (slotA == slotAActive)
        return;

    juce::MemoryBlock current;
    // The current state is saved before readState replaces it, and moved into the other slot after
    // that slot's content has been read. The flag changes before the listeners run, because they
    // ask the core which slot is active.
    writeState(current, 0);
    readState(otherSlotState.getData(), otherSlotState.getSize(), 0);
    otherSlotState = std::move(current);
    slotAActive = slotA;
    tavisListeners.call([](TavisCoreListener& l) { l.abSlotChanged(); });
}

int TavisCore::addScribble(const juce::String& text, juce::Point<int> position, float height)
{
    const int id = getTavisSetup().addScribble(text, position, height);
    // A negative id means that no note was added, so the state stays as it was and no listener is
    // called.
    if (id < 0)
        return id;
    setStateDirty(true, true);
    tavisListeners.call([id](TavisCoreListener& l) { l.scribbleAdded(id); });
    return id;
}

void TavisCore::removeScribble(int id)
{
    if (!getTavisSetup().removeScribble(id))
        return;
    setStateDirty(true, true);
    // The note is already gone from the setup here, so listeners can use the id just to drop what
    // they keep for it.
    tavisListeners.call([id](TavisCoreListener& l) { l.scribbleRemoved(id); });
}

void TavisCore::setScribbleText(int id, const juce::String& text)
{
    // When the setup answers false, there is neither a dirty mark nor a notification; the height
    // and position setters work alike. Listeners receive the id alone and have to fetch the new
    // value.
    if (!getTavisSetup().setScribbleText(id, text))
        return;
    setStateDirty(true, true);
    tavisListeners.call([id](TavisCoreListener& l) { l.scribbleTextChanged(id); });
}

void TavisCore::setScribbleHeight(int id, float height)
{
    if (!getTavisSetup().setScribbleHeight(id, height))
        return;
    setStateDirty(true, true);
    tavisListeners.call([id](TavisCoreListener& l) { l.scribbleHeightChanged(id); });
}

void TavisCore::setScribblePosition(int id, juce::Point<int> position)
{
    if (!getTavisSetup().setScribblePosition(id, position))
        return;
    setStateDirty(true, true);
    tavisListeners.call([id](TavisCoreListener& l) { l.scribblePositionChanged(id); });
}

void TavisCore::addListener(TavisCoreListener* listener)
{
    tavisListeners.add(listener);
}

void TavisCore::removeListener(TavisCoreListener* listener)
{
    tavisListeners.remove(listener);
}

TavisSetup& TavisCore::getTavisSetup()
{
    // The cast is unchecked and the pointer is dereferenced, so a core without a setup must not
    // get here; the same holds for decayMeters.
    return *static_cast<TavisSetup*>(getSetup());
}

void TavisCore::decayMeters(int elapsedMs)
{
    getSetup()->getEngine().decayMeters(elapsedMs);
}

// Searches bank by bank and loads the first preset that is not empty: if bank 0 has none and bank
// 1 starts with two empty ones, it loads preset 2 of bank 1. The return leaves both loops; when
// nothing is found, the state stays unchanged.
void TavisCore::loadFirstUserPreset()
{
    auto* presets = vj::PluginResources::getInstance()->getPresetManager();
    for (int bank = 0; bank < presets->getNumBanks(); ++bank)
        for (int preset = 0; preset < presets->getNumPresets(bank); ++preset)
            if (!presets->isPresetEmpty(bank, preset))
            {
                loadPreset(*presets, bank, preset);
                return;
            }
}

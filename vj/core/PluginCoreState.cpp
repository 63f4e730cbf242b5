// State, presets and undo history of PluginCore.

#include "vj/core/Parameter.h"
#include "vj/core/PluginAutomation.h"
#include "vj/core/PluginCore.h"
#include "vj/core/SetupSlotMixer.h"
#include "vj/core/StateBlob.h"
#include "vj/core/base/RegularFileReader.h"
#include "vj/presets/PresetManager.h"
#include "vj/presets/PresetNames.h"

namespace vj
{

namespace
{
// Turns the state of the core and its setup into XML and back, for the host, presets, files and
// undo. createStateXml writes as much as the mode calls for; loads of all kinds end in
// loadStateXml_, which loads the setup, then the core's own values, then settles the automations.
// Load methods return an empty string on success and an error text otherwise. Preset and file
// loads afterwards set the source preset, clear the dirty flag and restart the undo history. Undo
// entries are XML snapshots loaded by the same path.
constexpr auto kInvalidData = "Invalid data";

// Presence decides, not content: an empty attribute under the current name still wins over a
// filled one under the older name. The fallback is used when both are missing.
juce::String attributeOr(const juce::XmlElement& e, const char* name, const char* olderName,
                         const juce::String& fallback)
{
    if (e.hasAttribute(name))
        return e.getStringAttribute(name);
    return e.getStringAttribute(olderName, fallback);
}

juce::String invalidDataText(const StateBlob::ReadResult& blob)
{
    // An error "x" gives "Invalid data (x)"; without an error text the brackets are left out.
    return blob.error.isEmpty() ? juce::String(kInvalidData) : kInvalidData + (" (" + blob.error + ")");
}

/** The tempo attribute, 120 when missing or not finite, narrowed as parameter values are. */
float readBpmAttribute(const juce::XmlElement& element, const char* name)
{
    if (!element.hasAttribute(name))
        return 120.0f;
    return Parameter::readNumberAttribute(element, name, 120.0f);
}
} // namespace

// Gives null without a setup or when the setup produces no XML, so callers must check. In preset
// mode the result is the setup's XML with nothing added.
std::unique_ptr<juce::XmlElement> PluginCore::createStateXml(int mode)
{
    auto* setup = getSetup();
    if (setup == nullptr)
        return nullptr;

    auto xml = setup->createXml();
    if (xml == nullptr)
        return nullptr;

    // The dirty flag, source preset and host properties travel in the host state alone, so an undo
    // step does not bring back an older preset name from here.
    if (mode == kHostState)
    {
        xml->setAttribute("setup_dirty", stateDirty ? 1 : 0);
        xml->setAttribute("source_bank_name", setup->getSourceBankName());
        xml->setAttribute("source_preset_name", setup->getSourcePresetName());
        xml->setAttribute("source_preset_id", setup->getSourcePresetId());
        // addChildElement takes ownership of the child, hence the release().
        if (auto hostXml = hostStoredProperties.createXml())
            xml->addChildElement(hostXml.release());
    }

    // Tempo and undoable properties are left out of presets, so loading a preset keeps the current
    // ones.
    if (mode == kHostState || mode == kUndoState)
    {
        xml->setAttribute("core_bpm", static_cast<double>(internalBpm));
        xml->setAttribute("bpm_source", bpmSource.load());
        auto* props = xml->createNewChildElement("undoable_properties");
        undoableProperties.copyToXmlAttributes(*props);
    }
    return xml;
}

void PluginCore::writeState(juce::MemoryBlock& block, int mode)
{
    // Cleared first, so that a failure to create the XML leaves an empty block and not the
    // caller's earlier content.
    block.reset();
    if (auto xml = createStateXml(mode))
        StateBlob::write(*xml, block);
}

juce::String PluginCore::readState(const void* data, size_t size, int mode)
{
    // The clock is read before the data is parsed, so a value the host sets during parsing counts
    // as newer than this state.
    return readState_(data, size, mode, hostValueClock.load());
}

juce::String PluginCore::readState_(const void* data, size_t size, int mode, std::uint32_t reference)
{
    const auto blob = StateBlob::read(data, size, wrapperType == wrapperType_VST3);
    switch (blob.content)
    {
    // Data without a state is no error: the result is empty as on success, but nothing has been
    // loaded. loadPreset reads the blob itself to tell the two apart.
    case StateBlob::Content::noState:
        return {};
    case StateBlob::Content::invalid:
        return invalidDataText(blob);
    case StateBlob::Content::xml:
        break;
    }
    return loadStateXml_(*blob.element, mode, reference);
}

// Loads either into the running setup or into a new one that then replaces it. With a new one, a
// refused element leaves the running setup untouched.
juce::String PluginCore::loadSetup_(const juce::XmlElement& element, int mode)
{
    auto* current = getSetup();
    if (current == nullptr)
        return kInvalidData;

    // Undo steps are loaded in place whatever inPlaceStateLoading says.
    if (inPlaceStateLoading || mode == kUndoState)
    {
        if (lockedStateLoading)
        {
            // Holding the callback lock keeps audio processing out while the setup's values
            // change.
            const juce::ScopedLock sl(getCallbackLock());
            return current->loadXml(element, mode);
        }
        return current->loadXml(element, mode);
    }

    auto fresh = setupFactory();
    if (fresh == nullptr)
        return kInvalidData;
    // The new setup gets the layout, sample rate and tempo in use before it loads anything, and it
    // must be ready to run by the time it is swapped in.
    fresh->setBusesLayout(busesLayout);
    fresh->setSampleRate(sampleRate);
    fresh->setTempo(getBpm());
    // The host position matters just when the core follows it and the host also supplies the
    // tempo.
    if (followsHostPosition && bpmSource == kHostBpm)
        fresh->setPosition(hostPosition.load());
    // The current state goes in before the new element, so that the element has the last word. In
    // the opposite order the old values would overwrite the loaded ones.
    if (auto copy = current->createXml())
        fresh->loadXml(*copy, kHostState);
    // Returning here, before the mixer is touched, is what keeps a refused state from disturbing
    // the current setup.
    const auto error = fresh->loadXml(element, mode);
    if (error.isNotEmpty())
        return error;
    // Set again after loading, because the tempo is now worked out for the loaded setup. It has to
    // precede the swap, which moves fresh away.
    fresh->applyTempo(getBpmForSetup(fresh.get()));

    // The mode and the pending setup must be in place before the swap call runs, so callAndWait
    // comes last.
    slotMixer->setSwapMode(mode);
    slotMixer->setPendingSetup(std::move(fresh));
    slotMixer->getSwapCall().callAndWait(getCachedEffectiveProcessor());
    return error;
}

juce::String PluginCore::loadStateXml(const juce::XmlElement& element, int mode)
{
    return loadStateXml_(element, mode, hostValueClock.load());
}

juce::String PluginCore::loadStateXml_(const juce::XmlElement& element, int mode, std::uint32_t reference)
{
    if (getSetup() == nullptr)
        return kInvalidData;

    // The earlier value is put back at the end, so a load started inside another one does not
    // clear the flag for the outer load.
    const bool wasLoading = loadingState;
    loadingState = true;
    beginStateLoad();

    // The setup goes first: a state it refuses leaves everything else as it was.
    const auto error = loadSetup_(element, mode);
    if (error.isEmpty())
        applyLoadedCoreState_(element, mode);

    // The host reads the loaded values; a host value set after the reference (the host state, or
    // the start of the load) is newer and applied over them. A host state off the message thread
    // already gave the host its values, so even a refused one settles them.
    if (error.isEmpty() || mode == kHostState)
        for (auto* automation : automations)
            automation->settleAfterLoad(reference);

    // Automations settle before this, while loadingState is still set. There is no return between
    // beginStateLoad and here, so a refused state also ends the load properly.
    endStateLoad();
    loadingState = wasLoading;
    return error;
}

// Runs after the setup has accepted the element. What it restores mirrors what createStateXml
// wrote for the same mode; in preset mode just the hook and the listeners are called.
void PluginCore::applyLoadedCoreState_(const juce::XmlElement& element, int mode)
{
    // The child is found by the type name of the property tree. If it is missing or does not form
    // a valid tree, the present properties stay.
    if (mode == kHostState)
        if (auto* hostChild = element.getChildByName(hostStoredProperties.getType().toString()))
        {
            const auto tree = juce::ValueTree::fromXml(*hostChild);
            if (tree.isValid())
                hostStoredProperties.copyPropertiesAndChildrenFrom(tree, nullptr);
        }

    if (mode == kHostState || mode == kUndoState)
        if (auto* props = element.getChildByName("undoable_properties"))
        {
            undoableProperties.clear();
            undoableProperties.setFromXmlAttributes(*props);
        }

    if (mode == kHostState)
    {
        // The older attribute is consulted when the current one is missing; with neither, the
        // state counts as not dirty.
        const bool dirty = element.hasAttribute("setup_dirty")
                               ? element.getBoolAttribute("setup_dirty")
                               : element.getBoolAttribute("_statedirty", false);
        setStateDirty(dirty, true);
        // The names meet the name rule; a state naming the Initial Preset is the Initial Preset,
        // whatever id it carries.
        const auto presetName =
            PresetNames::clean(attributeOr(element, "source_preset_name", "_statename", {}),
                               PresetManager::kMaxPresetNameLength);
        setSourcePreset(PresetNames::clean(element.getStringAttribute("source_bank_name"),
                                           PresetManager::kMaxPresetNameLength),
                        presetName,
                        presetName == kInitialPresetName
                            ? juce::String()
                            : attributeOr(element, "source_preset_id", "_stateId", {}));
        resetUndoHistory("State loaded from host");
    }
    else if (mode == kUndoState)
    {
        // The undo snapshot carries no dirty flag, so a state reached by undo or redo is marked as
        // changed.
        setStateDirty(true, true);
    }

    if (mode == kHostState || mode == kUndoState)
    {
        internalBpm = readBpmAttribute(element, "core_bpm");
        const int source = element.getIntAttribute("bpm_source", kHostBpm);
        // A source other than the internal or the setup tempo, including an unknown number, falls
        // back to the host.
        bpmSource = source == kInternalBpm || source == kSetupBpm ? source : kHostBpm;
    }

    stateLoadedHook(mode);
    callListeners_([this, mode](Listener& l) { l.stateLoaded(*this, mode); });
}

void PluginCore::setStateDirty(bool dirty, bool notify)
{
    // Listeners hear of transitions, not of repeated calls with the same value.
    if (dirty == stateDirty)
        return;
    stateDirty = dirty;
    if (notify)
        callListeners_([this](Listener& l) { l.stateDirtyChanged(*this); });
}

void PluginCore::setSourcePreset(const juce::String& bankName, const juce::String& presetName,
                                 const juce::String& presetId)
{
    auto* setup = getSetup();
    if (setup == nullptr)
        return;
    // Each result goes into its own variable so that all three setters run; calls joined by ||
    // would stop at the first change. Listeners then get one call for the three.
    const bool bankChanged = setup->setSourceBankName(bankName);
    const bool nameChanged = setup->setSourcePresetName(presetName);
    const bool idChanged = setup->setSourcePresetId(presetId);
    if (bankChanged || nameChanged || idChanged)
        callListeners_([this](Listener& l) { l.sourcePresetChanged(*this); });
}

std::optional<std::pair<int, int>> PluginCore::findSourcePreset(const PresetManager& manager) const
{
    // There is nothing to look for without a numeric id, and the Initial Preset has no place in a
    // bank.
    const auto* setup = getSetup();
    if (setup == nullptr || !setup->hasNumericSourcePresetId() ||
        setup->getSourcePresetName() == kInitialPresetName)
        return std::nullopt;
    return manager.findPresetByIdAndName(setup->getNumericSourcePresetId(), setup->getSourcePresetName(),
                                         setup->getSourceBankName());
}

juce::String PluginCore::loadPreset(PresetManager& manager, int bank, int preset)
{
    if (getSetup() == nullptr)
        return kInvalidData;

    // Copied before the content is read, because the message below still needs the name after the
    // manager may have reloaded its presets.
    const auto bankName = manager.getBankName(bank);
    const auto presetName = manager.getPresetName(bank, preset);
    const auto presetId = juce::String(manager.getPresetId(bank, preset));

    juce::MemoryBlock content;
    if (manager.isPresetEmpty(bank, preset))
    {
        // An empty slot loads the state of a newly made setup. It is written as a blob so that it
        // takes the same path as stored content.
        if (auto fresh = setupFactory())
            if (auto xml = fresh->createXml())
                StateBlob::write(*xml, content);
    }
    else if (!manager.getPresetContent(bank, preset, content) || content.isEmpty())
    {
        // The cache may name a row another process has changed since: read it again.
        if (manager.reloadIfChangedElsewhere())
            return "Another program changed the presets: the preset \"" + presetName + "\" was not loaded";
        return "Unable to read the preset \"" + presetName + "\"";
    }

    // A preset that holds no state loads nothing: loading it must not mark it as the source.
    const auto blob = StateBlob::read(content.getData(), content.getSize(), false);
    if (blob.content == StateBlob::Content::noState)
        return "The preset \"" + presetName + "\" holds no state";
    if (blob.content == StateBlob::Content::invalid)
        return invalidDataText(blob);

    const auto error = loadStateXml(*blob.element, kPresetState);
    if (error.isNotEmpty())
        return error;

    // The source names are kept in the setup, so they are written after the load, which may have
    // put a new setup in place. The history restarts with the loaded state as its first entry.
    setSourcePreset(bankName, presetName, presetId);
    setStateDirty(false, true);
    resetUndoHistory(presetName);
    return error;
}

bool PluginCore::storeStateInPreset(PresetManager& manager, int bank, int preset,
                                    const juce::String& presetName)
{
    return storeState_(manager, false, bank, preset, presetName);
}

bool PluginCore::storeStateInNewPreset(PresetManager& manager, int bank, int index,
                                       const juce::String& presetName)
{
    return storeState_(manager, true, bank, index, presetName);
}

// Shared by overwriting and inserting. Source preset, dirty flag and undo history are updated once
// the store has succeeded, so a failure leaves them alone.
bool PluginCore::storeState_(PresetManager& manager, bool insert, int bank, int preset,
                             const juce::String& presetName)
{
    PresetManager::PresetData data;
    data.name = presetName;
    // A new preset starts with flag 0; an overwritten one keeps the flag it had.
    data.flag = insert ? 0 : manager.getPresetFlag(bank, preset);
    data.productName = manager.getProductName();
    writeState(data.content, kPresetState);

    // Content and name in one transaction: a failed store leaves the slot as it was.
    if (!manager.storePresetData(insert, bank, preset, data))
        return false;

    // The names as the manager gives them back, so that the source preset is found by them.
    setStateDirty(false, true);
    setSourcePreset(manager.getBankName(bank), manager.getPresetName(bank, preset),
                    juce::String(manager.getPresetId(bank, preset)));
    resetUndoHistory(presetName);
    return true;
}

juce::String PluginCore::loadStateFromFile(const juce::File& file, const juce::String& presetId)
{
    const auto path = file.getFullPathName();
    if (file.isDirectory())
        return "Cannot load from \"" + path + "\" because it is a directory";

    // The size limit is handed to the reader, which reports a larger file as its own outcome, so
    // such content never reaches the parser.
    const auto read = RegularFileReader::read(file, (juce::int64)StateBlob::kMaxBytes);
    switch (read.outcome)
    {
    case RegularFileReader::Outcome::read:
        break;
    case RegularFileReader::Outcome::missing:
        return "Cannot load from \"" + path + "\" because it does not exist";
    case RegularFileReader::Outcome::notRegular:
        return "Cannot load from \"" + path + "\" because it is not a regular file";
    case RegularFileReader::Outcome::unreadable:
        return "Unable to read from \"" + path + "\"";
    case RegularFileReader::Outcome::tooLarge:
        return "Cannot load from \"" + path + "\" because it is larger than " +
               juce::String(StateBlob::kMaxBytes / (1024 * 1024)) + " MB";
    }
    const auto& content = read.bytes;
    if (content.isEmpty())
        return "Cannot load from \"" + path + "\" because it is empty";

    const auto error = readState(content.getData(), content.getSize(), kPresetState);
    if (error.isNotEmpty())
        return "Unable to load the state in \"" + path + "\": " + error;

    // A file belongs to no bank. Under the Initial Preset name, findSourcePreset returns nothing
    // for it, whatever id was given.
    setSourcePreset({}, kInitialPresetName, presetId);
    setStateDirty(false, true);
    resetUndoHistory(kInitialPresetName);
    return {};
}

//==============================================================================
void PluginCore::pushUndoState(const juce::String& entryName, bool notify)
{
    // Taken before the history is touched: if there is no snapshot, the existing entries and the
    // index stay as they were.
    auto snapshot = createStateXml(kUndoState);
    if (snapshot == nullptr)
        return;

    // Drops the entries that could have been redone. With 5 entries and undoIndex 2, entries 3 and
    // 4 go and the new one becomes 3. After a reset the index is -1, so the range starts at the
    // beginning and is empty.
    undoEntries.erase(undoEntries.begin() + (undoIndex + 1), undoEntries.end());
    undoEntries.emplace_back(std::move(snapshot), entryName);
    undoIndex = static_cast<int>(undoEntries.size()) - 1;

    if (notify)
        callListeners_([this](Listener& l) { l.undoHistoryChanged(*this); });
}

void PluginCore::resetUndoHistory(const juce::String& entryName)
{
    undoEntries.clear();
    // Must go back to -1 with the cleared list, since pushUndoState computes its erase position
    // from it. The push then makes the current state entry 0.
    undoIndex = -1;
    pushUndoState(entryName, true);
}

void PluginCore::undo()
{
    if (!canUndo())
        return;
    // Entries hold the state after each step, so undoing loads the one before: at index 2 of A, B,
    // C this loads B.
    --undoIndex;
    // The mode matters: a host load would reset the history and destroy the very entry being read.
    loadStateXml(*undoEntries[(size_t)undoIndex].first, kUndoState);
}

void PluginCore::redo()
{
    if (!canRedo())
        return;
    // The entries ahead of the index are still there because undo just moves the index; the next
    // push removes them.
    ++undoIndex;
    loadStateXml(*undoEntries[(size_t)undoIndex].first, kUndoState);
}

juce::StringArray PluginCore::getUndoEntryNames() const
{
    juce::StringArray names;
    // Oldest first and including entries that can be redone, so positions in the list correspond
    // to undoIndex.
    for (const auto& entry : undoEntries)
        names.add(entry.second);
    return names;
}

} // namespace vj

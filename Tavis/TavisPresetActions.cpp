// The preset actions' frame: construction, the flat index, the dialogs and loading. Saving, naming,
// the menu, files and the clipboard each have their file.

#include "Tavis/TavisPresetActions.h"

#include "vj/gui/UserDialogs.h"
#include "vj/gui/WhileAlive.h"

#include <algorithm>

TavisPresetActions::TavisPresetActions(TavisCore& c, vj::PresetManager& p, bool banks)
    : core(c), presets(p), useBanks(banks)
{
    // The matching removeListener in the destructor keeps the manager from calling an object that
    // is gone.
    presets.addListener(this);
    // The index must exist before stepping through presets or looking one up, so it is built at
    // once.
    rebuildPresetNameIndex_();
}

TavisPresetActions::~TavisPresetActions()
{
    presets.removeListener(this);
}

void TavisPresetActions::setDialogParent(juce::Component* parent, juce::LookAndFeel* lookAndFeel)
{
    // Both values are used by dialogs opened from now on; the look-and-feel is not owned here and
    // has to stay valid for them.
    dialogParent = parent;
    alertLookAndFeel = lookAndFeel;
}

//==============================================================================
// The flat index

void TavisPresetActions::rebuildPresetNameIndex_()
{
    // Only filled slots of bank 0 are listed, each with its slot number, because sorting separates
    // position from slot. Slots 0 "Pad", 1 empty and 2 "Bass" become Bass/2, Pad/0.
    std::vector<IndexEntry> fresh;
    const int count = presets.getNumPresets(0);
    for (int slot = 0; slot < count; ++slot)
        if (!presets.isPresetEmpty(0, slot))
            fresh.push_back({presets.getPresetName(0, slot), slot});

    // A stable sort leaves presets with equal names in slot order, so name lookup finds the lowest
    // slot first.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const IndexEntry& a, const IndexEntry& b) { return a.name < b.name; });
    presetNameIndex = std::move(fresh);
}

// Returns a position in the sorted index, not a slot number, or -1 for an empty or unknown name.
int TavisPresetActions::findIndexEntryByName_(const juce::String& name) const
{
    if (name.isEmpty())
        return -1;
    for (size_t i = 0; i < presetNameIndex.size(); ++i)
        if (presetNameIndex[i].name == name)
            return (int)i;
    return -1;
}

// On failure bank and slot are left untouched, so callers set them to -1 beforehand.
bool TavisPresetActions::findCurrentPresetById_(int& bank, int& slot) const
{
    const auto found = core.findSourcePreset(presets);
    if (!found)
        return false;
    bank = found->first;
    slot = found->second;
    return true;
}

int TavisPresetActions::findCurrentEntry() const
{
    int bank = -1, slot = -1;
    // A current preset in another bank has no place in the index, so the result is -1 then too.
    if (findCurrentPresetById_(bank, slot) && bank == 0)
        for (size_t i = 0; i < presetNameIndex.size(); ++i)
            if (presetNameIndex[i].slot == slot)
                return (int)i;
    return -1;
}

//==============================================================================
// Dialogs

void TavisPresetActions::showMessage_(const juce::String& title, const juce::String& message,
                                      std::function<void()> done)
{
    vj::UserDialogs::tell(title, message, dialogParent.getComponent(), alertLookAndFeel, std::move(done));
}

void TavisPresetActions::askConfirmation_(const juce::String& title, const juce::String& message,
                                          const juce::String& yes, const juce::String& no,
                                          std::function<void()> confirmed)
{
    vj::UserDialogs::confirm(
        title, message, yes, no, dialogParent.getComponent(), alertLookAndFeel,
        vj::whileAlive(this,
                       [confirmed = std::move(confirmed)](TavisPresetActions&, bool yesChosen)
                       {
                           // Any answer but yes drops the action without a further message.
                           if (yesChosen)
                               confirmed();
                       }));
}

void TavisPresetActions::confirmLosingChanges_(const juce::String& message, std::function<void()> proceed)
{
    // With nothing unsaved, or when the core wants no question, proceed runs before this returns.
    // Otherwise it depends on the answer, so callers put all later work inside proceed.
    if (!core.isStateDirty() || !core.shouldConfirmLosingChanges())
    {
        proceed();
        return;
    }
    askConfirmation_("Unsaved changes", message, "Yes", "No", std::move(proceed));
}

juce::String TavisPresetActions::reasonOfLastFailure_() const
{
    // The closed database is tested first, then the manager's own error text, and the general
    // sentence is used only if that text is empty. Call this right after the failure, before
    // another operation can change the last error.
    if (!presets.isOpen())
        return "the preset database is not open";
    const auto error = presets.getLastError();
    return error.isNotEmpty() ? error : "the preset database refused the change";
}

//==============================================================================
// Loading

void TavisPresetActions::loadPresetAt(int bank, int slot)
{
    // Bank and slot are captured by value because the answer may come after the arguments are
    // gone. The load sits inside the callback so that refusing leaves the running state alone.
    confirmLosingChanges_("Loading a new preset will discard unsaved changes. Continue?",
                          vj::whileAlive(this,
                                         [bank, slot](TavisPresetActions& self)
                                         {
                                             const auto error =
                                                 self.core.loadPreset(self.presets, bank, slot);
                                             // An empty string means success; anything else is
                                             // shown to the user as it is.
                                             if (error.isNotEmpty())
                                                 self.showMessage_("Load error", error);
                                         }));
}

void TavisPresetActions::loadInitialPreset()
{
    confirmLosingChanges_("Loading a new preset will discard unsaved changes. Continue?",
                          vj::whileAlive(this,
                                         [](TavisPresetActions& self)
                                         {
                                             // Same confirmation as loadPresetAt, but the state
                                             // comes from the start state's file instead of a
                                             // preset slot.
                                             const auto error = self.core.loadStateFromFile(
                                                 self.core.getInitialStateFile(), {});
                                             if (error.isNotEmpty())
                                                 self.showMessage_("Load error", error);
                                         }));
}

void TavisPresetActions::loadAdjacentPreset(bool next)
{
    if (!useBanks)
    {
        const int count = (int)presetNameIndex.size();
        if (count == 0)
            return;
        int current = findCurrentEntry();
        // If the source preset cannot be found in the index by its identity, the name recorded in
        // the setup is tried instead.
        if (current < 0)
            current = findIndexEntryByName_(core.getSetup()->getSourcePresetName());
        // Wraps at both ends. With 5 entries, next from 4 gives 0, and previous from 0 gives (0 +
        // 4) % 5 = 4; adding count - 1 avoids a negative remainder. With no known position, next
        // starts at the first entry and previous at the last.
        const int chosen = current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : count - 1)) % count;
        loadPresetAt(0, presetNameIndex[(size_t)chosen].slot);
        return;
    }

    int bank = -1, slot = -1;
    // Unlike the flat list, bank mode needs a known starting place and does nothing without one.
    if (!findCurrentPresetById_(bank, slot))
        return;

    // Every slot of every bank in order, starting after the current one and ending on it.
    std::vector<std::pair<int, int>> order;
    for (int b = 0; b < presets.getNumBanks(); ++b)
        for (int s = 0; s < presets.getNumPresets(b); ++s)
            order.emplace_back(b, s);
    const auto here = std::find(order.begin(), order.end(), std::make_pair(bank, slot));
    // The current preset may lie outside the listed slots, and then there is no position to step
    // from.
    if (here == order.end())
        return;
    const int start = (int)(here - order.begin());
    const int count = (int)order.size();
    // Empty slots are passed over, and the last step lands on the current slot again, so a lone
    // preset is loaded anew. With 6 slots and start 1, going back visits 0, 5, 4, 3, 2 and then 1.
    for (int step = 1; step <= count; ++step)
    {
        const auto& [b, s] = order[(size_t)((start + (next ? step : count - step)) % count)];
        if (!presets.isPresetEmpty(b, s))
        {
            loadPresetAt(b, s);
            return;
        }
    }
}

// Empty text gives a bare pair of quotation marks.
juce::String TavisPresetActions::quoted_(const juce::String& text)
{
    return "\"" + text + "\"";
}

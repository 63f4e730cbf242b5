// The preset actions: the flat preset menu.

#include "Tavis/TavisPresetActions.h"

#include "vj/gui/WhileAlive.h"

namespace
{
// Builds the flat preset menu from the name index: commands for the current preset and the Initial
// Preset come first, then one item per preset of bank 0. The current entry and its slot are looked
// up once while building, and the actions carry slots rather than index positions, since the index
// can be rebuilt while the menu is open. Renaming and deleting report back here, where the core's
// source preset is brought in line with the database.
const juce::String kInitialPreset = TavisCore::kInitialPresetName;
} // namespace

juce::PopupMenu TavisPresetActions::createPresetMenu(bool altHeld)
{
    const int current = findCurrentEntry();
    // Stays -1 when the current preset is not in bank 0. Rename and Delete are disabled in that
    // case, so their actions do not run with that slot.
    const int currentSlot = current >= 0 ? presetNameIndex[(size_t)current].slot : -1;
    juce::PopupMenu menu;

    menu.addItem(juce::PopupMenu::Item("Rename")
                     .setID(1)
                     .setEnabled(current >= 0)
                     .setAction(vj::whileAlive(this,
                                               [currentSlot](TavisPresetActions& self)
                                               {
                                                   self.renamePreset(
                                                       currentSlot,
                                                       vj::whileAlive(
                                                           &self,
                                                           [](TavisPresetActions& s, const juce::String& name)
                                                           {
                                                               const auto* setup = s.core.getSetup();
                                                               // The id stays and only the name changes, so the
                                                               // state still belongs to the same preset and a later
                                                               // save overwrites it.
                                                               s.core.setSourcePreset(
                                                                   {}, name, setup->getSourcePresetId());
                                                           }));
                                               })));
    menu.addItem(juce::PopupMenu::Item("Delete")
                     .setID(2)
                     .setEnabled(current >= 0)
                     .setAction(vj::whileAlive(
                         this,
                         [currentSlot](TavisPresetActions& self)
                         {
                             self.deletePreset(currentSlot,
                                               vj::whileAlive(&self,
                                                              [](TavisPresetActions& s, bool removed)
                                                              {
                                                                  // Covers both a declined question and a failed
                                                                  // removal: the preset still exists, so the state
                                                                  // keeps its link to it.
                                                                  if (!removed)
                                                                      return;
                                                                  const auto* setup = s.core.getSetup();
                                                                  // Clears the id but keeps the name. No entry is
                                                                  // current any more, and the next save goes through
                                                                  // SAVE AS with the old name as its proposal.
                                                                  s.core.setSourcePreset(
                                                                      {}, setup->getSourcePresetName(), {});
                                                                  // The deleted content now lives on only in the
                                                                  // current state, so it is marked as unsaved.
                                                                  s.core.setStateDirty(true, true);
                                                              }));
                         })));
    // Offered only with Alt held and when there is a default file to copy from.
    if (altHeld && core.getDefaultStateFile().existsAsFile())
        menu.addItem(juce::PopupMenu::Item("Restore " + kInitialPreset + " to default settings")
                         .setID(4)
                         .setAction(vj::whileAlive(this, [](TavisPresetActions& self)
                                                   { self.restoreInitialPreset(); })));
    menu.addItem(
        juce::PopupMenu::Item("Save as " + kInitialPreset)
            .setID(3)
            .setAction(vj::whileAlive(this, [](TavisPresetActions& self) { self.saveInitialPreset(); })));
    menu.addSeparator();
    menu.addItem(
        juce::PopupMenu::Item(kInitialPreset)
            .setID(5)
            .setEnabled(core.getInitialStateFile().existsAsFile())
            .setAction(vj::whileAlive(this, [](TavisPresetActions& self) { self.loadInitialPreset(); })));
    menu.addSeparator();
    for (size_t i = 0; i < presetNameIndex.size(); ++i)
    {
        // Copied into the action, so the item still loads the slot it was built for.
        const int slot = presetNameIndex[i].slot;
        // IDs 1 to 5 belong to the fixed items, so entry 0 gets 6 and entry 3 gets 9. JUCE
        // reserves 0 for a dismissed menu. The tick compares positions, so of two presets with the
        // same name only the current one is ticked.
        menu.addItem(juce::PopupMenu::Item(presetNameIndex[i].name)
                         .setID((int)i + 6)
                         .setTicked((int)i == current)
                         .setAction(vj::whileAlive(this, [slot](TavisPresetActions& self)
                                                   { self.loadPresetAt(0, slot); })));
    }
    return menu;
}

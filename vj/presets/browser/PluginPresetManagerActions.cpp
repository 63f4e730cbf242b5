// The preset manager component's menus and editing actions.

#include "vj/core/PluginResources.h"
#include "vj/core/PreferencesSet.h"
#include "vj/gui/ClipboardText.h"
#include "vj/gui/UserDialogs.h"
#include "vj/gui/WhileAlive.h"
#include "vj/presets/PresetNames.h"
#include "vj/presets/browser/PluginPresetManagerComponent.h"
#include "vj/presets/browser/PresetNamePrompt.h"

namespace vj
{

namespace
{

/** True also for a clipboard that could not be read: the paste then says so. */
bool clipboardHasText()
{
    // The menus call this while they are built, so "Paste" reflects the clipboard at that moment,
    // not at the click.
    const auto text = ClipboardText::read();
    return !text || text->isNotEmpty();
}

bool shouldConfirmOverwritingPreset()
{
    // Asking is the default: without resources, without preferences or with a void value the
    // answer is true, and only a stored value that converts to false turns the question off.
    auto* resources = PluginResources::getInstance();
    auto* preferences = resources != nullptr ? resources->getPreferences() : nullptr;
    if (preferences == nullptr)
        return true;
    const auto& value = preferences->getValue(PreferencesSet::kConfirmOverwritingPreset);
    return value.isVoid() || static_cast<bool>(value);
}
} // namespace

//==============================================================================
// Dialogs

void PluginPresetManagerComponent::confirm_(const juce::String& title, const juce::String& message,
                                            std::function<void()> confirmed)
{
    // Only "Yes" runs `confirmed`, which must hold a function, since it is called without a check.
    // The answer comes through a callback, so code after a call of `confirm_` must not count on
    // it.
    UserDialogs::confirm(
        title, message, "Yes", "No", dialogParent,
        dialogParent != nullptr ? &dialogParent->getLookAndFeel() : nullptr,
        whileAlive(this,
                   [confirmed = std::move(confirmed)](PluginPresetManagerComponent&, bool yes)
                   {
                       if (yes)
                           confirmed();
                   }));
}

void PluginPresetManagerComponent::tell_(const juce::String& title, const juce::String& message,
                                         std::function<void()> done)
{
    // Unlike `confirmed` in `confirm_`, `done` may be empty and is then skipped.
    UserDialogs::tell(title, message, dialogParent,
                      dialogParent != nullptr ? &dialogParent->getLookAndFeel() : nullptr,
                      whileAlive(this,
                                 [done = std::move(done)](PluginPresetManagerComponent&)
                                 {
                                     if (done)
                                         done();
                                 }));
}

void PluginPresetManagerComponent::askForName(const juce::String& name, int verb, int kind,
                                              std::function<void(const juce::String&)> done)
{
    // A `verb` of 0 renames and other values create; a `kind` of 0 is a bank and others a preset.
    // So 0 and 1 give "Rename preset" with "Enter a new name for the preset", and 1 and 0 give
    // "New bank" with "Enter a name for the new bank".
    const juce::String what = kind == 0 ? "bank" : "preset";
    UserDialogs::TextRequest request;
    request.title = (verb == 0 ? "Rename " : "New ") + what;
    request.message = "Enter a " + juce::String(verb == 0 ? "new name for the " : "name for the new ") + what;
    const int maxLength = PresetManager::kMaxPresetNameLength;
    // The suggestion is cut to the same limit the field gets, which is the preset limit for banks
    // as well, so a longer name does not open the prompt already over it.
    request.text = name.substring(0, maxLength);
    request.maxLength = maxLength;
    request.associatedComponent = dialogParent;
    request.lookAndFeel = dialogParent != nullptr ? &dialogParent->getLookAndFeel() : nullptr;
    auto admissible = [this](const juce::String& typed) { return admissiblePresetName(typed); };
    // Only presets are held to `admissiblePresetName`; a bank prompt gets no such filter. The
    // std::function type is spelled out because a lambda and nullptr have no common type.
    askPresetName<PluginPresetManagerComponent>(
        this, request, kind == 1 ? std::function<juce::String(const juce::String&)>(admissible) : nullptr,
        [done = std::move(done)](PluginPresetManagerComponent&, std::optional<juce::String> name)
        {
            // No value means the prompt ended without a name, and `done` is not called, so callers
            // need no cancel path.
            if (name)
                done(*name);
        });
}

// The menu is shown asynchronously and this returns before a choice is made. The chosen item's own
// action does the work, so no result comes back here.
void PluginPresetManagerComponent::showMenu_(juce::PopupMenu menu)
{
    menu.setLookAndFeel(popupMenuLookAndFeel != nullptr ? popupMenuLookAndFeel : &getLookAndFeel());
    auto options = juce::PopupMenu::Options();
    if (popupMenuItemHeight > 0)
        options = options.withStandardItemHeight(popupMenuItemHeight);
    menu.showMenuAsync(options);
}

//==============================================================================
// Menus

juce::PopupMenu PluginPresetManagerComponent::createBankItemMenu(int bank, bool altHeld)
{
    // Read once when the menu is built. Rename, Restore, Copy, Cut and Export of a disabled bank
    // are not greyed out for it; choosing one calls `bankDisabledClicked` instead. Create, Delete,
    // Paste and Import work without this check.
    const bool enabled = isBankEnabled(bank);
    auto ifEnabled = [this, bank, enabled](std::function<void(PluginPresetManagerComponent&)> action)
    {
        return whileAlive(this,
                          [bank, enabled, action = std::move(action)](PluginPresetManagerComponent& self)
                          {
                              if (enabled)
                                  action(self);
                              else
                                  self.bankDisabledClicked(bank);
                          });
    };
    // Without an open factory database that holds a bank, "Create new" is a plain item and the
    // restore submenu is left out.
    const bool factoryHasBanks =
        factoryPresets != nullptr && factoryPresets->isOpen() && factoryPresets->getNumBanks() > 0;

    juce::PopupMenu menu;
    menu.addItem(juce::PopupMenu::Item("Rename").setAction(
        ifEnabled([bank](PluginPresetManagerComponent& self) { self.renameBankInteractively(bank); })));
    menu.addSeparator();
    if (!factoryHasBanks)
    {
        menu.addItem(juce::PopupMenu::Item("Create new")
                         .setAction(whileAlive(this, [bank](PluginPresetManagerComponent& self)
                                               { self.createEmptyBank(bank); })));
    }
    else
    {
        juce::PopupMenu create;
        create.addItem(juce::PopupMenu::Item("Empty bank")
                           .setAction(whileAlive(this, [bank](PluginPresetManagerComponent& self)
                                                 { self.createEmptyBank(bank); })));
        create.addSeparator();
        // The index is captured by value because the loop is over when the item is chosen. An
        // unavailable factory bank stays listed, greyed out.
        for (int i = 0; i < factoryPresets->getNumBanks(); ++i)
            create.addItem(juce::PopupMenu::Item("From factory bank: " + factoryPresets->getBankName(i))
                               .setEnabled(factoryPresets->isBankAvailable(i))
                               .setAction(whileAlive(this, [bank, i](PluginPresetManagerComponent& self)
                                                     { self.createBankFromFactoryBank(bank, i); })));
        menu.addSubMenu("Create new...", create);
    }
    // Not wrapped in `ifEnabled`, so a disabled bank can still be deleted.
    menu.addItem(juce::PopupMenu::Item("Delete").setAction(whileAlive(
        this, [bank](PluginPresetManagerComponent& self) { self.deleteBankWithConfirmation(bank); })));
    if (factoryHasBanks)
    {
        juce::PopupMenu restore;
        for (int i = 0; i < factoryPresets->getNumBanks(); ++i)
            restore.addItem(juce::PopupMenu::Item(factoryPresets->getBankName(i))
                                .setEnabled(factoryPresets->isBankAvailable(i))
                                .setAction(ifEnabled([bank, i](PluginPresetManagerComponent& self)
                                                     { self.restoreBankFromFactory(bank, i); })));
        menu.addSubMenu("Restore from factory bank...", restore);
    }
    menu.addSeparator();
    menu.addItem(juce::PopupMenu::Item("Copy").setAction(
        ifEnabled([bank](PluginPresetManagerComponent& self) { self.copyBank(false, bank); })));
    menu.addItem(juce::PopupMenu::Item("Cut").setAction(
        ifEnabled([bank](PluginPresetManagerComponent& self) { self.copyBank(true, bank); })));
    menu.addItem(juce::PopupMenu::Item("Paste")
                     .setEnabled(clipboardHasText())
                     .setAction(whileAlive(this, [bank](PluginPresetManagerComponent& self)
                                           { self.pasteBank(bank); })));
    menu.addSeparator();
    menu.addItem(juce::PopupMenu::Item("Import from file")
                     .setAction(whileAlive(this, [bank](PluginPresetManagerComponent& self)
                                           { self.importBankFiles(bank); })));
    // The `altHeld` value is taken when the menu is built and both names the item and sets the
    // export form, so releasing the key before the click changes nothing.
    menu.addItem(juce::PopupMenu::Item(altHeld ? "Export to file (inline XML)" : "Export to file")
                     .setAction(ifEnabled([bank, altHeld](PluginPresetManagerComponent& self)
                                          { self.exportBankToFile(bank, altHeld); })));
    return menu;
}

// Offers the item menu's choices less those that need an existing bank. Where the item menu passes
// the clicked bank, this one passes -1 for no bank.
juce::PopupMenu PluginPresetManagerComponent::createBankBackgroundMenu()
{
    const bool factoryHasBanks =
        factoryPresets != nullptr && factoryPresets->isOpen() && factoryPresets->getNumBanks() > 0;
    juce::PopupMenu menu;
    if (!factoryHasBanks)
    {
        menu.addItem(juce::PopupMenu::Item("Create new")
                         .setAction(whileAlive(this, [](PluginPresetManagerComponent& self)
                                               { self.createEmptyBank(-1); })));
    }
    else
    {
        juce::PopupMenu create;
        create.addItem(juce::PopupMenu::Item("Empty bank")
                           .setAction(whileAlive(this, [](PluginPresetManagerComponent& self)
                                                 { self.createEmptyBank(-1); })));
        create.addSeparator();
        for (int i = 0; i < factoryPresets->getNumBanks(); ++i)
            create.addItem(juce::PopupMenu::Item("From factory bank: " + factoryPresets->getBankName(i))
                               .setEnabled(factoryPresets->isBankAvailable(i))
                               .setAction(whileAlive(this, [i](PluginPresetManagerComponent& self)
                                                     { self.createBankFromFactoryBank(-1, i); })));
        menu.addSubMenu("Create new...", create);
    }
    menu.addItem(juce::PopupMenu::Item("Import from file")
                     .setAction(whileAlive(this, [](PluginPresetManagerComponent& self)
                                           { self.importBankFiles(-1); })));
    menu.addSeparator();
    menu.addItem(
        juce::PopupMenu::Item("Paste")
            .setEnabled(clipboardHasText())
            .setAction(whileAlive(this, [](PluginPresetManagerComponent& self) { self.pasteBank(-1); })));
    return menu;
}

juce::PopupMenu PluginPresetManagerComponent::createPresetItemMenu(int bank, int preset, bool altHeld)
{
    // This menu needs user presets to be present, since they are read at once. An empty slot turns
    // off Rename, Load, Copy, Cut and Export, while Save and Import can fill it.
    const bool empty = userPresets->isPresetEmpty(bank, preset);
    const bool fixed = userPresets->hasFixedBankSize();
    // The item bodies capture with [=] and reach the component through `self` alone. Naming a
    // member directly would capture `this` and step around `whileAlive`.
    auto item = [this](const juce::String& text, bool enabled,
                       std::function<void(PluginPresetManagerComponent&)> action) {
        return juce::PopupMenu::Item(text).setEnabled(enabled).setAction(whileAlive(this, std::move(action)));
    };

    juce::PopupMenu menu;
    menu.addItem(item("Rename", !empty, [=](auto& self) { self.renamePresetInteractively(bank, preset); }));
    menu.addSeparator();
    menu.addItem(item("Load", !empty, [=](auto& self) { self.loadPresetWithConfirmation(bank, preset); }));
    menu.addItem(item("Save", true, [=](auto& self) { self.saveCurrentStateInto(bank, preset); }));
    if (!fixed)
        menu.addItem(item("Insert", true, [=](auto& self) { self.addPresetFromCurrentState(bank, preset); }));
    // With a fixed size the slot stays and is emptied, which has no use for an empty one;
    // otherwise the entry itself goes, empty or not.
    menu.addItem(item(fixed ? "Clear" : "Delete", fixed ? !empty : true,
                      [=](auto& self) { self.removePreset(bank, preset); }));
    menu.addSeparator();
    menu.addItem(item("Copy", !empty, [=](auto& self) { self.copyPreset(false, bank, preset); }));
    menu.addItem(item("Cut", !empty, [=](auto& self) { self.copyPreset(true, bank, preset); }));
    menu.addItem(item("Paste", clipboardHasText(), [=](auto& self) { self.pastePreset(bank, preset); }));
    menu.addSeparator();
    menu.addItem(
        item("Import from file", true, [=](auto& self) { self.importPresetFileInto(bank, preset); }));
    menu.addItem(item(altHeld ? "Export to file (inline XML)" : "Export to file", !empty,
                      [=](auto& self) { self.exportPresetToFile(bank, preset, altHeld); }));
    return menu;
}

juce::PopupMenu PluginPresetManagerComponent::createPresetBackgroundMenu()
{
    juce::PopupMenu menu;
    // The bank is fixed when the menu is built, so showing another bank before the click does not
    // redirect the import or paste.
    const int bank = getShownBank();
    // The menu comes back empty when nothing can be added: no bank shown, no user presets, or a
    // fixed bank size.
    if (bank < 0 || userPresets == nullptr || userPresets->hasFixedBankSize())
        return menu;
    menu.addItem(
        juce::PopupMenu::Item("Import from file")
            .setAction(whileAlive(this, [bank](auto& self) { self.importPresetFileInto(bank, -1); })));
    menu.addSeparator();
    menu.addItem(juce::PopupMenu::Item("Paste")
                     .setEnabled(clipboardHasText())
                     .setAction(whileAlive(this, [bank](auto& self) { self.pastePreset(bank, -1); })));
    return menu;
}

//==============================================================================
// Editing actions

void PluginPresetManagerComponent::renameBankInteractively(int bank)
{
    askForName(userPresets->getBankName(bank), 0, 0,
               whileAlive(this,
                          [bank](auto& self, const juce::String& name)
                          {
                              // Looked up before the rename, because the source is recorded by
                              // name as well as by id and the rename changes one of the names.
                              // With source (2, 5), renaming bank 2 updates the record; renaming
                              // bank 3 leaves it alone.
                              const auto source = self.core.findSourcePreset(*self.userPresets);
                              if (self.userPresets->renameBank(bank, name) && source && source->first == bank)
                                  self.followSourcePreset_(*source);
                          }));
}

void PluginPresetManagerComponent::renamePresetInteractively(int bank, int preset)
{
    askForName(userPresets->getPresetName(bank, preset), 0, 1,
               whileAlive(this,
                          [bank, preset](auto& self, const juce::String& name)
                          {
                              // Same order as in `renameBankInteractively`. Without a source the
                              // optional is empty and equals no pair, so `*source` is read only
                              // when it holds a value.
                              const auto source = self.core.findSourcePreset(*self.userPresets);
                              if (self.userPresets->renamePreset(bank, preset, name) &&
                                  source == std::make_pair(bank, preset))
                                  self.followSourcePreset_(*source);
                          }));
}

void PluginPresetManagerComponent::followSourcePreset_(std::pair<int, int> source)
{
    // A rename here keeps the current state's preset its source, under the new names.
    const auto [bank, preset] = source;
    // The names are read back from the user presets after the rename, so they are recorded as
    // stored there, even where that differs from what was typed.
    core.setSourcePreset(userPresets->getBankName(bank), userPresets->getPresetName(bank, preset),
                         juce::String(userPresets->getPresetId(bank, preset)));
}

void PluginPresetManagerComponent::createEmptyBank(int position)
{
    // The bank is inserted once a name is entered; a cancelled prompt leaves the list as it was.
    askForName("New bank", 1, 0,
               whileAlive(this, [position](auto& self, const juce::String& name)
                          { self.userPresets->insertBank(position, name, {}); }));
}

void PluginPresetManagerComponent::createBankFromFactoryBank(int position, int factoryBank)
{
    // The factory bank crosses over as XML, through the same import that `restoreBankFromFactory`
    // uses. The null test comes first, so `bankToXml` is not called without factory presets.
    if (factoryPresets == nullptr ||
        !importBankXml_(position, factoryPresets->bankToXml(factoryBank, false), {}))
        tell_("Create error", "The factory bank could not be copied: " + userPresets->getLastError());
}

void PluginPresetManagerComponent::restoreBankFromFactory(int bank, int factoryBank)
{
    // The action is built first and run either at once or after the question. It takes both
    // indices by value, since the answer may come after this method has returned.
    auto restore =
        whileAlive(this,
                   [bank, factoryBank](PluginPresetManagerComponent& self)
                   {
                       // The factory bank goes in first, before the user bank: a failed import
                       // leaves the user bank as it was.
                       auto element = self.factoryPresets != nullptr
                                          ? self.factoryPresets->bankToXml(factoryBank, false)
                                          : nullptr;
                       // Returning on failure matters: without the imported bank, index bank + 1
                       // is the user's next bank, and the delete below would remove it.
                       if (element == nullptr || !self.importBankXml_(bank, std::move(element), {}))
                       {
                           self.tell_("Restore error", "The factory bank could not be restored; the bank "
                                                       "was left as it was");
                           return;
                       }
                       // The import at `bank` pushed the old bank one place down: restoring bank 2
                       // puts the factory bank at 2 and the old one at 3, which is deleted.
                       if (!self.userPresets->deleteBank(bank + 1))
                           self.tell_("Restore error", "The factory bank was added, but the old bank could "
                                                       "not be deleted");
                   });
    // An empty bank has nothing to lose, so it is replaced without asking.
    if (userPresets->isBankEmpty(bank))
        restore();
    else
        confirm_("Restore bank",
                 "The current content of this bank will be entirely replaced with factory presets. Continue?",
                 restore);
}

void PluginPresetManagerComponent::deleteBankWithConfirmation(int bank)
{
    confirm_("Delete bank", "Do you really want to delete this bank? This operation cannot be undone",
             whileAlive(this, [bank](auto& self) { self.userPresets->deleteBank(bank); }));
}

void PluginPresetManagerComponent::removePreset(int bank, int preset)
{
    // Both paths ask first. A fixed-size bank keeps its number of slots, so the preset is cleared;
    // in other banks it is deleted.
    if (userPresets->hasFixedBankSize())
        clearPresetWithConfirmation(bank, preset);
    else
        deletePresetWithConfirmation(bank, preset);
}

void PluginPresetManagerComponent::clearPresetWithConfirmation(int bank, int preset)
{
    confirm_("Clear preset", "Do you really want to clear this preset? This operation cannot be undone",
             whileAlive(this, [bank, preset](auto& self) { self.userPresets->clearPreset(bank, preset); }));
}

void PluginPresetManagerComponent::deletePresetWithConfirmation(int bank, int preset)
{
    confirm_("Delete preset", "Do you really want to delete this preset? This operation cannot be undone",
             whileAlive(this, [bank, preset](auto& self) { self.userPresets->deletePreset(bank, preset); }));
}

void PluginPresetManagerComponent::loadPresetWithConfirmation(int bank, int preset)
{
    // Checked before the question about unsaved changes, so an empty slot that would not be loaded
    // does not raise it.
    if (!loadsEmptyPresets && userPresets->isPresetEmpty(bank, preset))
        return;
    auto load = whileAlive(this,
                           [bank, preset](PluginPresetManagerComponent& self)
                           {
                               const auto error = self.core.loadPreset(*self.userPresets, bank, preset);
                               if (error.isNotEmpty())
                                   self.tell_("Warning", error);
                               if (self.onPresetLoaded)
                                   self.onPresetLoaded(bank, preset);
                           });
    // The question needs both unsaved changes and a core that wants it asked; otherwise the preset
    // loads at once.
    if (core.isStateDirty() && core.shouldConfirmLosingChanges())
        confirm_("Unsaved changes", "Loading a new preset will discard unsaved changes. Continue?", load);
    else
        load();
}

void PluginPresetManagerComponent::storeCurrentState_(int bank, int preset, const juce::String& name,
                                                      bool insert)
{
    // The state is stored when this runs, after the prompt or question was answered, not when the
    // menu was opened. With `insert` a new preset is added at the index; without it the existing
    // slot takes the state.
    const bool stored = insert ? core.storeStateInNewPreset(*userPresets, bank, preset, name)
                               : core.storeStateInPreset(*userPresets, bank, preset, name);
    if (!stored)
    {
        // Read right after the failed call, before another can replace it. With no reason the
        // message ends at "saved"; otherwise the reason follows a colon.
        const auto reason = userPresets->getLastError();
        tell_("Save error",
              "The preset could not be saved" + (reason.isNotEmpty() ? ": " + reason : juce::String()));
    }
    if (onPresetStored)
        onPresetStored(bank, preset);
}

void PluginPresetManagerComponent::saveCurrentStateInto(int bank, int preset)
{
    const auto* setup = core.getSetup();
    // The suggested name is that of the preset the state came from, or else a number counted from
    // 1: slot 0 gives "New preset 1".
    auto name = setup != nullptr ? setup->getSourcePresetName() : juce::String();
    if (name.isEmpty())
        name = "New preset " + juce::String(preset + 1);

    // An empty slot has no name to keep and no content to lose, so the user is asked for a name
    // and not for confirmation.
    if (userPresets->isPresetEmpty(bank, preset))
    {
        askForName(name, 1, 1,
                   whileAlive(this, [bank, preset](auto& self, const juce::String& entered)
                              { self.storeCurrentState_(bank, preset, entered); }));
        return;
    }

    // Overwriting keeps the slot's name.
    auto overwrite =
        whileAlive(this, [bank, preset](PluginPresetManagerComponent& self)
                   { self.storeCurrentState_(bank, preset, self.userPresets->getPresetName(bank, preset)); });
    // Saving back into the state's own source raises no question. With source (1, 4), saving into
    // (1, 4) overwrites at once, while a filled (1, 5) asks first, provided the preference wants
    // it.
    const bool isSource = core.findSourcePreset(*userPresets) == std::make_pair(bank, preset);
    if (shouldConfirmOverwritingPreset() && !isSource)
        confirm_("Overwriting preset",
                 "You are overwriting this preset, its previous content will be lost. Continue?", overwrite);
    else
        overwrite();
}

void PluginPresetManagerComponent::addPresetFromCurrentState(int bank, int index)
{
    const auto* setup = core.getSetup();
    auto name = setup != nullptr ? setup->getSourcePresetName() : juce::String();
    if (name.isEmpty())
        name = "New preset " + juce::String(index + 1);
    // The final `true` selects insertion, so the preset now at the index is not overwritten and no
    // overwrite question is needed.
    askForName(name, 1, 1,
               whileAlive(this, [bank, index](PluginPresetManagerComponent& self, const juce::String& entered)
                          { self.storeCurrentState_(bank, index, entered, true); }));
}

} // namespace vj

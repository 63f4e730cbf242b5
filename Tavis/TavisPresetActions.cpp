#include "Tavis/TavisPresetActions.h"

#include "Tavis/TavisResources.h"
#include "vj/core/PluginCatalog.h"
#include "vj/core/PluginResources.h"
#include "vj/core/PreferencesSet.h"
#include "vj/core/StateBlob.h"
#include "vj/core/base/GuardedXmlReader.h"
#include "vj/gui/UserDialogs.h"
#include "vj/gui/WhileAlive.h"
#include "vj/presets/PresetFileReader.h"
#include "vj/presets/PresetNames.h"
#include "vj/presets/browser/PluginPresetManagerComponent.h"
#include "vj/presets/browser/PresetNamePrompt.h"

#include <algorithm>

namespace
{
const juce::String kInitialPreset = TavisCore::kInitialPresetName;
const juce::String kPresetExtension = ".vrp";

bool preferenceIsOn(int id, bool whenMissing)
{
    auto* resources = vj::PluginResources::getInstance();
    auto* preferences = resources != nullptr ? resources->getPreferences() : nullptr;
    if (preferences == nullptr)
        return whenMissing;
    const auto& value = preferences->getValue(id);
    return value.isVoid() ? whenMissing : static_cast<bool>(value);
}

juce::String quoted(const juce::String& text)
{
    return "\"" + text + "\"";
}

juce::File withPresetExtension(const juce::File& file)
{
    return file.getFileExtension().isEmpty() ? file.withFileExtension(kPresetExtension) : file;
}

/** The preset element of a file, with content that is a readable state of this product; the text
    says why not. */
std::optional<vj::PresetManager::PresetData> readPresetFile(vj::PresetManager& presets,
                                                            const juce::File& file, juce::String& why)
{
    auto parsed = vj::PresetFileReader::read(file);
    if (!parsed)
    {
        why = parsed.error;
        return std::nullopt;
    }
    auto data = presets.parsePresetXml(std::move(parsed.element), file.getFileNameWithoutExtension());
    if (!data)
    {
        why = "it is not a preset of " + presets.getProductName();
        return std::nullopt;
    }
    data->name = TavisCore::admissiblePresetName(data->name);
    const auto state = vj::StateBlob::read(data->content.getData(), data->content.getSize(), false);
    if (state.content != vj::StateBlob::Content::xml)
    {
        why = "its content is not a state";
        return std::nullopt;
    }
    return data;
}
} // namespace

TavisPresetActions::TavisPresetActions(TavisCore& c, vj::PresetManager& p, bool banks)
    : core(c), presets(p), useBanks(banks)
{
    presets.addListener(this);
    rebuildPresetNameIndex_();
}

TavisPresetActions::~TavisPresetActions()
{
    presets.removeListener(this);
}

void TavisPresetActions::setDialogParent(juce::Component* parent, juce::LookAndFeel* lookAndFeel)
{
    dialogParent = parent;
    alertLookAndFeel = lookAndFeel;
}

//==============================================================================
// The flat index

void TavisPresetActions::rebuildPresetNameIndex_()
{
    std::vector<IndexEntry> fresh;
    const int count = presets.getNumPresets(0);
    for (int slot = 0; slot < count; ++slot)
        if (!presets.isPresetEmpty(0, slot))
            fresh.push_back({presets.getPresetName(0, slot), slot});

    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const IndexEntry& a, const IndexEntry& b) { return a.name < b.name; });
    presetNameIndex = std::move(fresh);
}

int TavisPresetActions::findIndexEntryByName_(const juce::String& name) const
{
    if (name.isEmpty())
        return -1;
    for (size_t i = 0; i < presetNameIndex.size(); ++i)
        if (presetNameIndex[i].name == name)
            return (int)i;
    return -1;
}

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
                           if (yesChosen)
                               confirmed();
                       }));
}

void TavisPresetActions::confirmLosingChanges_(const juce::String& message, std::function<void()> proceed)
{
    if (!core.isStateDirty() || !core.shouldConfirmLosingChanges())
    {
        proceed();
        return;
    }
    askConfirmation_("Unsaved changes", message, "Yes", "No", std::move(proceed));
}

void TavisPresetActions::askPresetName_(bool rename, const juce::String& initialName,
                                        std::function<void(const juce::String&)> done)
{
    vj::UserDialogs::TextRequest request;
    request.title = rename ? "Rename preset" : "New preset";
    request.message = rename ? "Enter a new name for the preset" : "Enter the name for the new preset";
    request.maxLength = vj::PresetManager::kMaxPresetNameLength;
    request.text = initialName.substring(0, request.maxLength);
    request.associatedComponent = dialogParent.getComponent();
    request.lookAndFeel = alertLookAndFeel;

    vj::askPresetName<TavisPresetActions>(
        this, request, TavisCore::admissiblePresetName,
        [done = std::move(done)](TavisPresetActions&, std::optional<juce::String> name)
        { done(name.value_or(juce::String())); });
}

juce::String TavisPresetActions::reasonOfLastFailure_() const
{
    if (!presets.isOpen())
        return "the preset database is not open";
    const auto error = presets.getLastError();
    return error.isNotEmpty() ? error : "the preset database refused the change";
}

//==============================================================================
// Loading

void TavisPresetActions::loadPresetAt(int bank, int slot)
{
    confirmLosingChanges_("Loading a new preset will discard unsaved changes. Continue?",
                          vj::whileAlive(this,
                                         [bank, slot](TavisPresetActions& self)
                                         {
                                             const auto error =
                                                 self.core.loadPreset(self.presets, bank, slot);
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
                                             const auto error = self.core.loadStateFromFile(
                                                 self.core.getInitialStateFile(), {});
                                             if (error.isNotEmpty())
                                                 self.showMessage_("Load error", error);
                                         }));
}

void TavisPresetActions::saveInitialPreset()
{
    askConfirmation_(
        "Overwriting " + kInitialPreset,
        "You are overwriting the " + kInitialPreset + ", its previous content will be lost. Continue?", "Yes",
        "No",
        vj::whileAlive(this,
                       [](TavisPresetActions& self)
                       {
                           const auto result = self.core.writeStateFile(self.core.getInitialStateFile(), 0);
                           if (result.failed())
                               self.showMessage_("Save error", result.getErrorMessage());
                       }));
}

void TavisPresetActions::restoreInitialPreset()
{
    askConfirmation_(
        "Restore " + kInitialPreset,
        "You are restoring the " + kInitialPreset +
            " to its default state, its previous content will be lost. Continue?",
        "Yes", "No",
        vj::whileAlive(this,
                       [](TavisPresetActions& self)
                       {
                           const auto& from = self.core.getDefaultStateFile();
                           if (!from.existsAsFile() || !from.copyFileTo(self.core.getInitialStateFile()))
                               self.showMessage_("Restore error",
                                                 "Unable to restore default content for initial preset");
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
        if (current < 0)
            current = findIndexEntryByName_(core.getSetup()->getSourcePresetName());
        const int chosen = current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : count - 1)) % count;
        loadPresetAt(0, presetNameIndex[(size_t)chosen].slot);
        return;
    }

    int bank = -1, slot = -1;
    if (!findCurrentPresetById_(bank, slot))
        return;

    // Every slot of every bank in order, starting after the current one and ending on it.
    std::vector<std::pair<int, int>> order;
    for (int b = 0; b < presets.getNumBanks(); ++b)
        for (int s = 0; s < presets.getNumPresets(b); ++s)
            order.emplace_back(b, s);
    const auto here = std::find(order.begin(), order.end(), std::make_pair(bank, slot));
    if (here == order.end())
        return;
    const int start = (int)(here - order.begin());
    const int count = (int)order.size();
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

//==============================================================================
// Saving

bool TavisPresetActions::storeInto_(int bank, int slot, juce::String name)
{
    // By value: the store rebuilds the index, where callers' names may live.
    if (core.storeStateInPreset(presets, bank, slot, name))
        return true;
    showMessage_("Save error", "Unable to save the preset " + quoted(name) + ": " + reasonOfLastFailure_());
    return false;
}

int TavisPresetActions::slotForNewPreset_(int bank) const
{
    const int count = presets.getNumPresets(bank);
    if (!presets.hasFixedBankSize())
        return count;
    for (int slot = 0; slot < count; ++slot)
        if (presets.isPresetEmpty(bank, slot))
            return slot;
    return -1;
}

bool TavisPresetActions::storeAsNewPreset_(int bank, const juce::String& name)
{
    const int slot = slotForNewPreset_(bank);
    if (slot < 0)
    {
        showMessage_("Save error", "The bank " + quoted(presets.getBankName(bank)) +
                                       " is full: delete a preset or overwrite one to save " + quoted(name));
        return false;
    }
    // One change: the new slot is never left behind empty, and a failure names its reason.
    const bool stored = presets.hasFixedBankSize() ? core.storeStateInPreset(presets, bank, slot, name)
                                                   : core.storeStateInNewPreset(presets, bank, slot, name);
    if (!stored)
        showMessage_("Save error",
                     "Unable to save the preset " + quoted(name) + ": " + reasonOfLastFailure_());
    return stored;
}

void TavisPresetActions::savePreset(std::function<void(bool)> done)
{
    // Only the preset the state came from, found by its id, is overwritten: the Initial Preset, a
    // deleted preset and a state from elsewhere have none, and go through SAVE AS.
    int bank = -1, slot = -1;
    if (findCurrentPresetById_(bank, slot) && (useBanks || bank == 0))
    {
        const bool saved = storeInto_(bank, slot, presets.getPresetName(bank, slot));
        if (done)
            done(saved);
        return;
    }
    savePresetAs(std::move(done));
}

void TavisPresetActions::savePresetAs(std::function<void(bool)> done)
{
    const auto* setup = core.getSetup();
    if (setup == nullptr)
    {
        if (done)
            done(false);
        return;
    }

    auto proposed = setup->getSourcePresetName();
    if (proposed.isEmpty() || proposed == kInitialPreset)
        proposed = juce::Time::getCurrentTime().toString(true, true, true, false);

    askPresetName_(
        false, proposed,
        vj::whileAlive(
            this,
            [done = std::move(done)](TavisPresetActions& self, const juce::String& name)
            {
                auto finish = [done](bool saved)
                {
                    if (done)
                        done(saved);
                };
                if (name.isEmpty())
                {
                    finish(false);
                    return;
                }
                int bank = 0, slot = -1;
                if (self.useBanks)
                {
                    if (!self.findCurrentPresetById_(bank, slot))
                        bank = 0;
                    finish(self.storeAsNewPreset_(bank, name));
                    return;
                }
                const int entry = self.findIndexEntryByName_(name);
                if (entry < 0)
                {
                    finish(self.storeAsNewPreset_(0, name));
                    return;
                }
                const int target = self.presetNameIndex[(size_t)entry].slot;
                if (!preferenceIsOn(vj::PreferencesSet::kConfirmOverwritingPreset, true))
                {
                    finish(self.storeInto_(0, target, name));
                    return;
                }
                vj::UserDialogs::confirm(
                    "Overwriting preset",
                    "You are overwriting " + quoted(name) + ", its previous content will be lost. Continue?",
                    "Yes", "No", self.dialogParent.getComponent(), self.alertLookAndFeel,
                    vj::whileAlive(&self, [target, name, finish](TavisPresetActions& s, bool overwrite)
                                   { finish(overwrite && s.storeInto_(0, target, name)); }));
            }));
}

//==============================================================================
// Renaming and deleting

void TavisPresetActions::renamePreset(int slot, std::function<void(const juce::String&)> done)
{
    askPresetName_(
        true, presets.getPresetName(0, slot),
        vj::whileAlive(this,
                       [slot, done = std::move(done)](TavisPresetActions& self, const juce::String& name)
                       {
                           if (name.isEmpty())
                               return;
                           if (!self.presets.renamePreset(0, slot, name))
                           {
                               self.showMessage_("Rename error", "Unable to rename the preset: " +
                                                                     self.reasonOfLastFailure_());
                               return;
                           }
                           if (done)
                               done(name);
                       }));
}

void TavisPresetActions::deletePreset(int slot, std::function<void(bool)> done)
{
    const auto name = presets.getPresetName(0, slot);
    vj::UserDialogs::confirm(
        "Delete preset", "You are deleting " + quoted(name) + ", its content will be lost. Continue?", "Yes",
        "No", dialogParent.getComponent(), alertLookAndFeel,
        vj::whileAlive(this,
                       [slot, name, done = std::move(done)](TavisPresetActions& self, bool confirmed)
                       {
                           if (!confirmed)
                           {
                               if (done)
                                   done(false);
                               return;
                           }
                           // A bank of fixed size keeps its slots: the preset's slot is emptied instead.
                           const bool removed = self.presets.hasFixedBankSize()
                                                    ? self.presets.clearPreset(0, slot)
                                                    : self.presets.deletePreset(0, slot);
                           if (!removed)
                               self.showMessage_("Delete error", "Unable to delete the preset " +
                                                                     quoted(name) + ": " +
                                                                     self.reasonOfLastFailure_());
                           if (done)
                               done(removed);
                       }));
}

//==============================================================================
// The preset menu

juce::PopupMenu TavisPresetActions::createPresetMenu(bool altHeld)
{
    const int current = findCurrentEntry();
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
                                                                  if (!removed)
                                                                      return;
                                                                  const auto* setup = s.core.getSetup();
                                                                  s.core.setSourcePreset(
                                                                      {}, setup->getSourcePresetName(), {});
                                                                  s.core.setStateDirty(true, true);
                                                              }));
                         })));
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
        const int slot = presetNameIndex[i].slot;
        menu.addItem(juce::PopupMenu::Item(presetNameIndex[i].name)
                         .setID((int)i + 6)
                         .setTicked((int)i == current)
                         .setAction(vj::whileAlive(this, [slot](TavisPresetActions& self)
                                                   { self.loadPresetAt(0, slot); })));
    }
    return menu;
}

//==============================================================================
// Files

juce::File TavisPresetActions::getLastImportExportFolder() const
{
    auto* resources = vj::PluginResources::getInstance();
    auto* preferences = resources != nullptr ? resources->getPreferences() : nullptr;
    const juce::File folder =
        preferences != nullptr
            ? juce::File(preferences->getValue(TavisResources::kImportExportDirectory).toString())
            : juce::File();
    if (folder != juce::File() && folder.isDirectory())
        return folder;
    // A fresh profile need not have a documents folder: the chooser starts in one that exists.
    for (const auto location : {juce::File::userDocumentsDirectory, juce::File::userHomeDirectory})
        if (const auto candidate = juce::File::getSpecialLocation(location); candidate.isDirectory())
            return candidate;
    return juce::File::getCurrentWorkingDirectory();
}

void TavisPresetActions::setLastImportExportFolder_(const juce::File& folder)
{
    if (auto* resources = vj::PluginResources::getInstance())
        if (auto* preferences = resources->getPreferences())
            preferences->setValue(TavisResources::kImportExportDirectory, folder.getFullPathName(), true,
                                  true);
}

void TavisPresetActions::exportCurrentState()
{
    const auto* setup = core.getSetup();
    if (setup == nullptr)
        return;

    auto name =
        setup->getSourcePresetName().isEmpty() ? juce::String("Untitled") : setup->getSourcePresetName();
    if (core.isStateDirty())
        name << " (modified)";

    vj::UserDialogs::FileRequest request;
    request.title = "Choose destination file";
    request.initialFileOrFolder =
        getLastImportExportFolder().getChildFile(vj::PresetNames::fileNameFor(name, kPresetExtension));
    request.patterns = "*" + kPresetExtension;
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                    juce::FileBrowserComponent::warnAboutOverwriting;

    vj::UserDialogs::get().chooseFiles(
        request, vj::whileAlive(this,
                                [](TavisPresetActions& self, juce::Array<juce::File> files)
                                {
                                    if (files.isEmpty() || files[0] == juce::File())
                                        return;
                                    const auto file = withPresetExtension(files[0]);
                                    self.setLastImportExportFolder_(file.getParentDirectory());

                                    vj::PresetManager::PresetData data;
                                    data.name = vj::PresetNames::cleanOr(file.getFileNameWithoutExtension(),
                                                                         vj::PresetManager::kUntitledName);
                                    self.core.writeState(data.content, vj::PluginCore::kPresetState);
                                    data.productName = self.presets.getProductName();
                                    if (!file.replaceWithText(data.toXml(false)->toString()))
                                        self.showMessage_("Export error", "Unable to write to " +
                                                                              quoted(file.getFullPathName()));
                                }));
}

void TavisPresetActions::exportAllPresets()
{
    auto choose = vj::whileAlive(
        this,
        [](TavisPresetActions& self)
        {
            vj::UserDialogs::FileRequest request;
            request.title = "Choose destination directory";
            request.initialFileOrFolder = self.getLastImportExportFolder();
            request.flags =
                juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
            vj::UserDialogs::get().chooseFiles(
                request, vj::whileAlive(&self,
                                        [](TavisPresetActions& s, juce::Array<juce::File> files)
                                        {
                                            if (files.isEmpty() || !files[0].isDirectory())
                                                return;
                                            s.setLastImportExportFolder_(files[0]);
                                            s.exportPresetsFrom_(files[0], 0, 0, {});
                                        }));
        });

    const auto* setup = core.getSetup();
    if (setup != nullptr && setup->getSourcePresetId().isNotEmpty() && core.isStateDirty())
    {
        askConfirmation_("Export all presets", "Pending changes must be saved. Proceed?",
                         "Yes, save then export", "Cancel",
                         vj::whileAlive(this,
                                        [choose](TavisPresetActions& self)
                                        {
                                            self.savePreset(vj::whileAlive(
                                                &self,
                                                [choose](TavisPresetActions& s, bool saved) mutable
                                                {
                                                    if (saved)
                                                        choose();
                                                    else
                                                        s.showMessage_("Export all presets",
                                                                       "The pending changes were not saved, "
                                                                       "so no preset was exported");
                                                }));
                                        }));
        return;
    }
    choose();
}

void TavisPresetActions::exportPresetsFrom_(juce::File folder, int bank, int slot, juce::StringArray failures)
{
    // Walks the slots in order; a question about an existing file continues the walk when answered.
    for (; bank < presets.getNumBanks(); ++bank, slot = 0)
    {
        for (; slot < presets.getNumPresets(bank); ++slot)
        {
            if (presets.isPresetEmpty(bank, slot))
                continue;
            const auto file = folder.getChildFile(
                vj::PresetNames::fileNameFor(presets.getPresetName(bank, slot), kPresetExtension));
            auto write = [bank, slot, file](TavisPresetActions& self, juce::StringArray& failed)
            {
                const auto element = self.presets.presetToXml(bank, slot, false);
                if (element == nullptr || !file.replaceWithText(element->toString()))
                    failed.add(file.getFullPathName());
            };
            if (file.exists())
            {
                vj::UserDialogs::confirm(
                    "Export preset", "File " + quoted(file.getFileName()) + " exists.\nOverwrite?", "Yes",
                    "No", dialogParent.getComponent(), alertLookAndFeel,
                    vj::whileAlive(this,
                                   [folder, bank, slot, failures, write](TavisPresetActions& self,
                                                                         bool overwrite) mutable
                                   {
                                       if (overwrite)
                                           write(self, failures);
                                       self.exportPresetsFrom_(folder, bank, slot + 1, failures);
                                   }));
                return;
            }
            write(*this, failures);
        }
    }
    if (!failures.isEmpty())
        showMessage_("Export error", "Unable to write these files:\n" + failures.joinIntoString("\n"));
}

void TavisPresetActions::importPresets()
{
    vj::UserDialogs::FileRequest request;
    request.title = "Choose preset files to import";
    request.initialFileOrFolder = getLastImportExportFolder();
    request.patterns = "*" + kPresetExtension;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                    juce::FileBrowserComponent::canSelectMultipleItems;

    vj::UserDialogs::get().chooseFiles(
        request, vj::whileAlive(this,
                                [](TavisPresetActions& self, juce::Array<juce::File> files)
                                {
                                    if (files.isEmpty())
                                        return;
                                    self.setLastImportExportFolder_(files[0].getParentDirectory());
                                    self.importFilesFrom_(files, 0, {}, {});
                                }));
}

void TavisPresetActions::importFilesFrom_(juce::Array<juce::File> files, int next, juce::StringArray refused,
                                          juce::StringArray failures)
{
    for (; next < files.size(); ++next)
    {
        const auto& file = files.getReference(next);
        juce::String why;
        auto data = readPresetFile(presets, file, why);
        if (!data)
        {
            refused.add(file.getFileName() + ": " + why);
            continue;
        }

        const int entry = findIndexEntryByName_(data->name);
        if (entry < 0)
        {
            const int slot = slotForNewPreset_(0);
            if (slot < 0)
                failures.add(quoted(data->name) + ": the bank " + quoted(presets.getBankName(0)) +
                             " is full");
            else if (!presets.storePresetData(!presets.hasFixedBankSize(), 0, slot, *data))
                failures.add(quoted(data->name) + ": " + reasonOfLastFailure_());
            continue;
        }

        const int target = presetNameIndex[(size_t)entry].slot;
        vj::UserDialogs::confirm(
            "Import preset", "Replace existing preset " + quoted(data->name), "Yes", "No",
            dialogParent.getComponent(), alertLookAndFeel,
            vj::whileAlive(this,
                           [files, next, refused, failures, target, data = *data](TavisPresetActions& self,
                                                                                  bool replace) mutable
                           {
                               if (replace && !self.presets.storePresetData(false, 0, target, data))
                                   failures.add(quoted(data.name) + ": " + self.reasonOfLastFailure_());
                               self.importFilesFrom_(files, next + 1, refused, failures);
                           }));
        return;
    }

    juce::StringArray lines;
    if (!refused.isEmpty())
        lines.add("These files do not hold a valid preset for " + presets.getProductName() +
                  " and were skipped:\n" + refused.joinIntoString("\n"));
    if (!failures.isEmpty())
        lines.add("These presets could not be stored:\n" + failures.joinIntoString("\n"));
    if (!lines.isEmpty())
        showMessage_("Import error", lines.joinIntoString("\n\n"));
}

//==============================================================================
// The clipboard

std::unique_ptr<juce::XmlElement> TavisPresetActions::parseStateForThisProduct(const juce::String& text)
{
    if (text.isEmpty())
        return nullptr;
    auto parsed = vj::GuardedXmlReader::parse(text);
    if (!parsed)
        return nullptr;

    auto* resources = vj::PluginResources::getInstance();
    auto* catalog =
        resources != nullptr ? dynamic_cast<vj::PluginCatalog*>(resources->getExtraResource()) : nullptr;
    const auto* effect = parsed.element->getChildByName("effect");
    if (catalog == nullptr || effect == nullptr ||
        !catalog->hasEffectClassId(effect->getStringAttribute("id")))
        return nullptr;
    return std::move(parsed.element);
}

void TavisPresetActions::copyCurrentState()
{
    juce::MemoryBlock blob;
    core.getEffectiveProcessor()->getStateInformation(blob);
    const auto state = vj::StateBlob::read(blob.getData(), blob.getSize(), false);
    if (state.content != vj::StateBlob::Content::xml)
    {
        showMessage_("Copy error", "The current state could not be written");
        return;
    }
    juce::SystemClipboard::copyTextToClipboard(state.element->toString());
}

void TavisPresetActions::pasteState(const juce::XmlElement& state)
{
    auto copy = std::make_shared<juce::XmlElement>(state);
    confirmLosingChanges_("Pasting a new state will discard unsaved changes. Continue?",
                          vj::whileAlive(this,
                                         [copy](TavisPresetActions& self)
                                         {
                                             juce::MemoryBlock blob;
                                             vj::StateBlob::write(*copy, blob);
                                             // Read here rather than queued, so a state the core refuses is
                                             // reported; the core then keeps its current state.
                                             const auto error = self.core.readState(
                                                 blob.getData(), blob.getSize(), vj::PluginCore::kHostState);
                                             if (error.isNotEmpty())
                                                 self.showMessage_("Paste error", error);
                                         }));
}

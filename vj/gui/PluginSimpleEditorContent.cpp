/*
 * Runs the start-up work of an editor content and relays the core's state loads to it. The
 * constructor merges new factory banks at once but only records how many, then queues
 * showDatabaseProblemIfAny, which later reports database problems, then the recorded count, and
 * last calls startUpCompleted. The reporter is created on first use, so a custom one set before
 * the queued update runs receives the start-up reports.
 */
#include "vj/gui/PluginSimpleEditorContent.h"

#include "vj/core/PluginResources.h"
#include "vj/presets/PresetDatabaseProblems.h"
#include "vj/presets/PresetManager.h"

namespace vj
{

PluginSimpleEditorContent::PluginSimpleEditorContent(PluginCore* c, const Options& o) : core(c), options(o)
{
    auto* resources = PluginResources::getInstance();
    if (options.mergeNewFactoryBanks && resources != nullptr)
    {
        auto* user = resources->getPresetManager();
        auto* factory = resources->getFactoryPresetManager();
        if (user != nullptr && factory != nullptr && user->isOpen() && factory->isOpen())
        {
            // Filling a brand-new, empty user database from the factory is no news to announce.
            const bool announce = user->getNumBanks() > 0 || user->getUserVersion() != 0;
            // announce is worked out before this call, because the merge itself can raise the bank
            // count it looks at.
            const int added = user->mergeNewFactoryBanks(*factory);
            if (announce && added > 0)
                mergedBankCount = added;
        }
    }

    if (core != nullptr)
        core->addListener(this);

    // Deferred because a virtual call made in this constructor would not reach the derived class's
    // startUpCompleted.
    startUpUpdater.onUpdate = [this] { showDatabaseProblemIfAny(*this); };
    startUpUpdater.triggerAsyncUpdate();
}

PluginSimpleEditorContent::~PluginSimpleEditorContent()
{
    // The queued lambda holds this, so it must not run once the object is gone.
    startUpUpdater.cancelPendingUpdate();
    if (core != nullptr)
        core->removeListener(this);
}

void PluginSimpleEditorContent::setProblemReporter(std::unique_ptr<PresetProblemReporter> newReporter)
{
    reporter = std::move(newReporter);
}

PresetProblemReporter& PluginSimpleEditorContent::problemReporter_()
{
    if (reporter == nullptr)
        reporter = std::make_unique<AlertWindowProblemReporter>(dynamic_cast<juce::Component*>(this));
    return *reporter;
}

void PluginSimpleEditorContent::stateLoaded(PluginCore&, int)
{
    updateAfterStateLoad();
}

void showDatabaseProblemIfAny(PluginSimpleEditorContent& content)
{
    auto* resources = PluginResources::getInstance();
    auto& reporter = content.problemReporter_();
    if (resources != nullptr)
    {
        const auto& settings = resources->getSettings();
        PresetDatabaseProblems::forProcess().report(resources->getFactoryPresetManager(),
                                                    resources->getPresetManager(), settings.productFolderName,
                                                    settings.makerFolderName, reporter);
    }

    if (content.mergedBankCount > 0)
    {
        const int count = content.mergedBankCount;
        // Cleared before reporting, so getMergedBankCount returns 0 from here on and the banks are
        // announced once.
        content.mergedBankCount = 0;
        PresetDatabaseProblems::reportNewFactoryBanks(count, reporter);
    }

    content.startUpCompleted();
}

} // namespace vj

#pragma once

#include "vj/core/PluginCore.h"
#include "vj/core/base/LambdaAsyncUpdater.h"
#include "vj/presets/PresetProblemReporter.h"

#include <memory>

namespace vj
{

/** The non-visual base of every editor content: it follows the core, can merge new factory banks
    into the user database when it is made, and shortly after it is made (on the message thread,
    once the derived editor is complete) tells the user about broken preset databases, once per
    process, and about banks its merge added. */
class PluginSimpleEditorContent : public PluginCore::Listener
{
public:
    struct Options
    {
        bool reserved = false;
        bool mergeNewFactoryBanks = false;
    };

    PluginSimpleEditorContent(PluginCore* core, const Options& options);
    ~PluginSimpleEditorContent() override;

    PluginCore* getCore() const noexcept { return core; }
    const Options& getOptions() const noexcept { return options; }
    int getMergedBankCount() const noexcept { return mergedBankCount; }

    /** Where the start-up actions report; asynchronous alert windows when none is set. */
    void setProblemReporter(std::unique_ptr<PresetProblemReporter> reporter);

    void stateLoaded(PluginCore& core, int loadMode) override;

    /** Called once, at the end of the start-up actions. */
    virtual void startUpCompleted() {}
    /** Called after every state load. */
    virtual void updateAfterStateLoad() {}

private:
    friend void showDatabaseProblemIfAny(PluginSimpleEditorContent& content);

    PresetProblemReporter& problemReporter_();

    PluginCore* const core;
    const Options options;
    LambdaAsyncUpdater startUpUpdater;
    int mergedBankCount = 0;
    std::unique_ptr<PresetProblemReporter> reporter;

    JUCE_DECLARE_NON_COPYABLE(PluginSimpleEditorContent)
};

/** The content's start-up actions: the factory database, the user database (moved aside only when
    SQLite found it damaged), the banks a merge added, then startUpCompleted. */
void showDatabaseProblemIfAny(PluginSimpleEditorContent& content);

} // namespace vj

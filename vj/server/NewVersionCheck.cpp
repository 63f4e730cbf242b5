/*
 * Asks the server about a newer version away from the message thread and brings a positive answer
 * back there as a dialog. A check is copied into a background job, which goes from the server's
 * reply to the stored reminder time and then queues the dialog, stopping at the first step that
 * says no. One flag shared by the process keeps launchOncePerProcess from acting twice.
 */
#include "vj/server/NewVersionCheck.h"

#include "vj/server/VersionCheckRecord.h"

#include <atomic>

namespace vj
{
namespace
{

std::atomic<bool> launchedInThisProcess{false};

} // namespace

NewVersionCheck::NewVersionCheck(const NewVersionAvailableComponent::EnterModalArgs& argsToUse)
    : args(argsToUse), parent(argsToUse.parentComponent)
{
    jassert(juce::MessageManager::existsAndIsCurrentThread());
}

NewVersionCheck::Outcome NewVersionCheck::run() const
{
    VireonServer server;
    VireonServer::NewProductVersionInfo reply;

    if (server.checkNewProductVersion(args.productId, reply).failed())
        return Outcome::requestFailed;

    if (!reply.isNew)
        return Outcome::noNewVersion;

    if (juce::Thread::currentThreadShouldExit())
        return Outcome::stopped;

    const auto record = VersionCheckRecord::open(args.propertiesFile);

    if (!VersionCheckRecord::isDue(*record, reply, juce::Time::currentTimeMillis()))
        return Outcome::notDue;

    if (juce::Thread::currentThreadShouldExit())
        return Outcome::stopped;

    // Tells a check that had no parent, whose dialog still opens, from one whose parent has since
    // been deleted; the weak pointer is null in both cases.
    const auto hadParent = args.parentComponent != nullptr;
    juce::MessageManager::callAsync(
        [reply, file = args.propertiesFile, weakParent = parent, hadParent]
        {
            if (hadParent && weakParent == nullptr)
                return;

            NewVersionAvailableComponent::showDialog(reply, file, weakParent.getComponent());
        });

    return Outcome::dialogQueued;
}

void NewVersionCheck::launch(const NewVersionAvailableComponent::EnterModalArgs& args)
{
    auto& launcher = args.launcher != nullptr ? *args.launcher : LambdaThreadLauncher::getInstance();
    const NewVersionCheck check(args);

    LambdaThreadLauncher::Job job;
    // The lambda holds its own copy of the check, because the local one is gone before the job
    // ends.
    job.function = [check] { check.run(); };
    job.name = threadName;
    job.stopTimeoutMs = stopTimeoutMs;
    launcher.launch(job);
}

bool NewVersionCheck::launchOncePerProcess(const NewVersionAvailableComponent::EnterModalArgs& args)
{
    // Setting and reading the flag is one atomic step, so only one of two simultaneous callers
    // sees false. A failed check is not repeated, as nothing here clears the flag.
    if (launchedInThisProcess.exchange(true))
        return false;

    NewVersionAvailableComponent::enterModalWindowIfNeeded(args);
    return true;
}

bool NewVersionCheck::wasLaunchedInThisProcess()
{
    return launchedInThisProcess.load();
}

} // namespace vj

#pragma once

#include "vj/server/NewVersionAvailableComponent.h"

namespace vj
{

/** The once-per-process question whether a newer version exists.

    Built on the message thread, where it takes a weak reference to the parent component; run on
    a thread of its own: asks the server ("chve"), reads "versioncheck.xml" and, when the version
    is due, queues the dialog on the message thread. The queued function shows nothing when the
    parent component was deleted meanwhile. Every failure ends the run silently, and so does an
    exit request (the last plug-in instance going away), within a fraction of a second.
*/
class NewVersionCheck
{
public:
    enum class Outcome
    {
        requestFailed,
        noNewVersion,
        notDue,
        stopped,
        dialogQueued,
    };

    static constexpr const char* threadName = "newVersionCheck";
    /** Stopping the run waits for it to end and never kills it: every wait of the run (the
        server call, the changelog download) ends within BoundedHttpRequest::pollIntervalMs of
        the exit request, and each is bounded in time besides; the record is read only when it
        is a regular file, so a named pipe in its place never blocks the run. */
    static constexpr int stopTimeoutMs = -1;

    /** Message thread. */
    explicit NewVersionCheck(const NewVersionAvailableComponent::EnterModalArgs& args);

    /** On the check's own thread; blocks on the network. */
    Outcome run() const;

    /** Message thread. Launches a run as the job "newVersionCheck" and returns at once. */
    static void launch(const NewVersionAvailableComponent::EnterModalArgs& args);

    /** Message thread. Launches the check unless this process already did; returns whether it
        launched it. The editor calls this once it has been created, with its product id, the
        record VersionCheckRecord::fileName in the user data folder, itself as the parent and the
        family resources' launcher. */
    static bool launchOncePerProcess(const NewVersionAvailableComponent::EnterModalArgs& args);

    /** Whether launchOncePerProcess has launched the check in this process. */
    static bool wasLaunchedInThisProcess();

private:
    const NewVersionAvailableComponent::EnterModalArgs args;
    const juce::Component::SafePointer<juce::Component> parent;
};

} // namespace vj

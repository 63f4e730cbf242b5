/*
 * Runs an update on the calling thread or posts it through juce::AsyncUpdater; both ways end in
 * handleAsyncUpdate(), which passes on to update().
 */
#include "vj/core/base/AsapUpdater.h"

#include "vj/core/base/MessageThread.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vj
{

AsapUpdater::~AsapUpdater()
{
    cancelPendingUpdate();
}

void AsapUpdater::trigger()
{
    const bool rendersOffline = processor != nullptr && processor->isNonRealtime();

    if (!rendersOffline && !isOnMessageThread(true, true))
    {
        triggerAsyncUpdate();
        return;
    }

    // An update still posted is covered by this one and would otherwise run a second time.
    cancelPendingUpdate();
    handleAsyncUpdate();
}

void AsapUpdater::handleAsyncUpdate()
{
    update();
}

void AsapUpdater::update()
{
    if (onUpdate)
        onUpdate();
}

} // namespace vj

#include "vj/core/base/StringBroadcaster.h"

#include "vj/core/base/MessageThread.h"

namespace vj
{

namespace
{
constexpr int kReservedPendingTexts = 1544;
} // namespace

class StringBroadcaster::AsyncStringDispatcher final : public juce::AsyncUpdater
{
public:
    explicit AsyncStringDispatcher(StringBroadcaster& b) : broadcaster(b) {}

    void handleAsyncUpdate() override { broadcaster.dispatchPending(); }

private:
    StringBroadcaster& broadcaster;
};

StringBroadcaster::StringBroadcaster() : dispatcher(std::make_unique<AsyncStringDispatcher>(*this))
{
    pendingTexts.ensureStorageAllocated(kReservedPendingTexts);
}

StringBroadcaster::~StringBroadcaster() = default;

void StringBroadcaster::broadcast(const juce::String& text)
{
    if (!isOnMessageThread(true, true))
    {
        {
            const juce::ScopedLock sl(pendingLock);
            pendingTexts.add(text);
        }

        dispatcher->triggerAsyncUpdate();
        return;
    }

    dispatchPending();
    listeners.call([&text](Listener& l) { l.stringReceived(text); });
}

void StringBroadcaster::dispatchPending()
{
    dispatcher->cancelPendingUpdate();

    // Drained into a local list so that a listener that broadcasts in turn finds the pending
    // list ready for it; the pending list keeps its reserved room.
    juce::StringArray texts;

    {
        const juce::ScopedLock sl(pendingLock);
        texts = pendingTexts;
        pendingTexts.clearQuick();
    }

    for (const auto& text : texts)
        listeners.call([&text](Listener& l) { l.stringReceived(text); });
}

} // namespace vj

#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
class AudioProcessor;
}

namespace vj
{

/** A juce::AsyncUpdater that updates at once whenever that is safe.

    trigger runs the update on the calling thread when there is no message manager, when the
    caller is the message thread or holds the message-manager lock, or while the attached
    processor renders offline (an offline render must not race ahead of its own updates);
    anywhere else it posts an asynchronous update. Posting goes through JUCE's message queue,
    which locks and may allocate: on the audio thread use a RealtimeSafeNotifier instead.
*/
class AsapUpdater : public juce::AsyncUpdater
{
public:
    AsapUpdater() = default;
    ~AsapUpdater() override;

    /** The processor whose offline flag trigger consults; not owned, may be null. */
    void setProcessor(juce::AudioProcessor* newProcessor) noexcept { processor = newProcessor; }

    void trigger();

    void handleAsyncUpdate() override;

    /** Calls onUpdate when set; subclasses override it with their own work. */
    virtual void update();

    std::function<void()> onUpdate;

private:
    juce::AudioProcessor* processor = nullptr;

    JUCE_DECLARE_NON_COPYABLE(AsapUpdater)
};

} // namespace vj

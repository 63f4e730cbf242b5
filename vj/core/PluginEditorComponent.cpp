/*
 * Keeps two sizes in step although each can change the other: resized hands the window's area to
 * the content, and the listener callback hands the content's size back to the window. Both ways
 * raise resizeDepth around the call, so the echo that comes back synchronously is ignored. Content
 * changes the listener reports also pass the settling check and a test for a native peer before
 * they reach setSize.
 */
#include "vj/core/PluginEditorComponent.h"

#include "vj/core/PluginCore.h"

namespace vj
{

void dismissModalComponents()
{
    // A component whose modal state cannot end would keep the loop going: give up after as many
    // rounds as there were modal components.
    for (int rounds = juce::ModalComponentManager::getInstance()->getNumModalComponents(); rounds > 0;
         --rounds)
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        if (modal == nullptr)
            return;
        modal->exitModalState(0);
    }
}

PluginEditorComponent::PluginEditorComponent(PluginCore& core)
    : juce::AudioProcessorEditor(*core.getEffectiveProcessor())
{
    dismissModalComponents();
    content.reset(core.createEditorContent());
    if (content == nullptr)
        return;
    addAndMakeVisible(*content);
    content->toFront(false);
    fitToContent();
    // Registered after the first fit, so the setup above does not count as a content change.
    content->addComponentListener(this);
}

PluginEditorComponent::~PluginEditorComponent()
{
    stopTimer();
    if (content != nullptr)
        content->removeComponentListener(this);
    dismissModalComponents();
    content.reset();
}

void PluginEditorComponent::setBackgroundColour(juce::Colour colour)
{
    backgroundColour = colour;
    repaint();
}

void PluginEditorComponent::fitToContent()
{
    if (content == nullptr)
        return;
    ++resizeDepth;
    // The right and bottom edges count, so an offset of the content is included: 800 x 600 at
    // scale 1.5 and position 0, 0 gives 1200 x 900.
    const auto area = getLocalArea(content.get(), content->getLocalBounds());
    setSize(area.getRight(), area.getBottom());
    --resizeDepth;
}

void PluginEditorComponent::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
}

void PluginEditorComponent::resized()
{
    if (resizeDepth != 0 || content == nullptr)
        return;
    ++resizeDepth;
    content->setBounds(content->getLocalArea(this, getLocalBounds()));
    --resizeDepth;
}

void PluginEditorComponent::parentHierarchyChanged()
{
    if (fitWhenShown && getPeer() != nullptr)
    {
        fitWhenShown = false;
        fitToContent();
    }
}

void PluginEditorComponent::fitToContentWhenShown()
{
    fitWhenShown = getPeer() == nullptr;
    if (!fitWhenShown)
        fitToContent();
}

void PluginEditorComponent::componentMovedOrResized(juce::Component&, bool, bool)
{
    // The window's own resize of the content needs no answer.
    if (resizeDepth != 0)
        return;
    const auto now = juce::Time::getMillisecondCounter();
    // Zero means no change so far; the unsigned difference survives the counter's wrap. Changes at
    // 1000, 1100 and 1150 ms fit at 1000 and again at about 1350.
    const bool quiet = lastContentChangeMs == 0 || now - lastContentChangeMs >= (juce::uint32)kSettleMs;
    lastContentChangeMs = now;
    if (quiet && !isTimerRunning())
    {
        fitToContentWhenShown();
        return;
    }
    startTimer(kSettleMs);
}

void PluginEditorComponent::timerCallback()
{
    stopTimer();
    fitToContentWhenShown();
}

} // namespace vj

#include "vj/core/PluginEditorComponent.h"

#include "vj/core/PluginCore.h"

namespace vj
{

PluginEditorComponent::PluginEditorComponent(PluginCore& core, Options o)
    : juce::AudioProcessorEditor(core), content(core.createEditorContent()), options(o)
{
    if (content == nullptr)
    {
        setSize(300, 150);
        return;
    }
    addAndMakeVisible(*content);
    sizeToContent_();
}

PluginEditorComponent::~PluginEditorComponent() = default;

void PluginEditorComponent::resized()
{
    if (content != nullptr && !options.sizeToContent)
        content->setBounds(getLocalBounds());
}

void PluginEditorComponent::childBoundsChanged(juce::Component* child)
{
    if (options.sizeToContent && child == content.get() && content != nullptr)
        sizeToContent_();
}

void PluginEditorComponent::sizeToContent_()
{
    // The content's bounds as this component sees them, so a scale transform on it scales the window.
    const auto bounds = content->getBoundsInParent();
    setSize(juce::jmax(1, bounds.getRight()), juce::jmax(1, bounds.getBottom()));
}

} // namespace vj

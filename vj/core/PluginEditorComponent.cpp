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
    setSize(juce::jmax(1, content->getWidth()), juce::jmax(1, content->getHeight()));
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
        setSize(juce::jmax(1, content->getWidth()), juce::jmax(1, content->getHeight()));
}

} // namespace vj

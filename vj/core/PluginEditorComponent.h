#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vj
{

class PluginCore;

/** The editor a core hands to the host: it shows the core's editor content
    and takes its size. */
class PluginEditorComponent : public juce::AudioProcessorEditor
{
public:
    struct Options
    {
        /** The editor follows the content's size. */
        bool sizeToContent = true;
    };

    PluginEditorComponent(PluginCore& core, Options options);
    ~PluginEditorComponent() override;

    juce::Component* getContent() const { return content.get(); }

    void resized() override;
    void childBoundsChanged(juce::Component* child) override;

private:
    void sizeToContent_();

    std::unique_ptr<juce::Component> content;
    const Options options;
};

} // namespace vj

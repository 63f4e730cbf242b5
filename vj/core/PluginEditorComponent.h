#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vj
{

class PluginCore;

/** The editor window a core hands to the host. It shows the core's editor content and keeps its
    own size equal to the content's bounds seen from the window, so a zoom (a scale transform on the
    content) resizes the window; when the host or the user resizes the window, the content gets the
    window's area in its own coordinates and fills it exactly. */
class PluginEditorComponent : public juce::AudioProcessorEditor, private juce::ComponentListener
{
public:
    explicit PluginEditorComponent(PluginCore& core);
    ~PluginEditorComponent() override;

    juce::Component* getContent() const noexcept { return content.get(); }

    void setBackgroundColour(juce::Colour colour);
    /** Takes the size of the content's bounds in the window's coordinates. */
    void fitToContent();

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;

    std::unique_ptr<juce::Component> content;
    juce::Colour backgroundColour{juce::Colours::black};
    int resizeDepth = 0;
};

/** Exits the modal state of every modal component, innermost first, with result 0. */
void dismissModalComponents();

} // namespace vj

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace vj
{

class PluginCore;

/** The editor window a core hands to the host. It shows the core's editor content and keeps its
    own size equal to the content's bounds seen from the window, so a zoom (a scale transform on the
    content) resizes the window; when the host or the user resizes the window, the content gets the
    window's area in its own coordinates and fills it exactly.

    A change of the content's size after a quiet spell resizes the window at once; changes that
    follow each other closer than kSettleMs (host automation of the layout) resize it once, kSettleMs
    after the last. Hosts close the editor right after such automation, and JUCE's X11 embedding
    keeps a raw pointer to itself in a callback queued for every resize of the plug-in's window: a
    resize at the close would run that callback on the deleted embedding.

    The window is resized only while it is on the desktop; a change before that is taken when it
    gets there. Until a VST3 host attaches the editor, JUCE dispatches the plug-in's messages on a
    thread of its own, and a resize there would resize the host's window from that thread. */
class PluginEditorComponent : public juce::AudioProcessorEditor,
                              private juce::ComponentListener,
                              private juce::Timer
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
    void parentHierarchyChanged() override;

    static constexpr int kSettleMs = 200;

private:
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void timerCallback() override;
    /** fitToContent now when the window is on the desktop, else once it gets there. */
    void fitToContentWhenShown();

    std::unique_ptr<juce::Component> content;
    juce::Colour backgroundColour{juce::Colours::black};
    int resizeDepth = 0;
    juce::uint32 lastContentChangeMs = 0;
    bool fitWhenShown = false;
};

/** Exits the modal state of every modal component, innermost first, with result 0. */
void dismissModalComponents();

} // namespace vj

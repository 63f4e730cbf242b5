/*
 * Stands in for a core that cannot work, so the host still has a processor it can route, save and
 * open. Its audio path writes silence, while the host's state bytes are stored under a lock and
 * returned as they came. The wrapped core stays alive but is asked only which bus layouts it
 * supports. The editor takes nothing from the processor: it fetches its text from PluginResources
 * each time the message is shown, once shortly after opening and again on every click.
 */
#include "vj/core/FailedAudioProcessor.h"

#include "vj/core/PluginResources.h"

namespace vj
{

namespace
{

class FailedAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::AsyncUpdater
{
public:
    explicit FailedAudioProcessorEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p)
    {
        setSize(300, 200);
        setInterceptsMouseClicks(true, false);
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
        // Puts the first message off to a later pass of the message loop, so no box opens while
        // the host is still inside createEditor.
        triggerAsyncUpdate();
    }

    // The host may close the editor before the first message is shown; cancelling keeps
    // handleAsyncUpdate from running on an editor being destroyed.
    ~FailedAudioProcessorEditor() override { cancelPendingUpdate(); }

    void paint(juce::Graphics& g) override
    {
        const int w = getWidth();
        const int h = getHeight();
        if (w < 10 || h < 5)
            return;

        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff202020), 0.0f, 0.0f, juce::Colour(0xff8f2020),
                                               0.0f, static_cast<float>(h), false));
        g.fillAll();

        // At a height of 200, half is 100: the title sits at the bottom of rows 0 to 99 and the
        // link line starts at row 110, so the two meet around the middle.
        const int half = h / 2;
        drawFitted_(g, "Tavi Vantor failed to load", juce::Font(100.0f, juce::Font::bold),
                    juce::Justification::centredBottom, {3, 3, w, half}, {0, 0, w, half});
        drawFitted_(g, "Click here for more information", juce::Font(100.0f, juce::Font::underlined),
                    juce::Justification::centredTop, {2, half + 12, w, half - 10},
                    {0, half + 10, w, half - 10});
    }

    void mouseUp(const juce::MouseEvent&) override { showMessage_(); }

private:
    void handleAsyncUpdate() override { showMessage_(); }

    // Measures the text at the font's given height, then scales that height so the line spans
    // about nine tenths of the editor's width. Text measuring 1000 at height 100 in a 300 wide
    // editor gets 100 * 0.9 * 0.3 = 27. The dark copy must be drawn first, as the light one covers
    // it.
    void drawFitted_(juce::Graphics& g, const juce::String& text, juce::Font font,
                     juce::Justification justification, juce::Rectangle<int> shadowArea,
                     juce::Rectangle<int> textArea)
    {
        const float width = font.getStringWidthFloat(text);
        if (width > 0.0f)
            font.setHeight(font.getHeight() * 0.9f * (static_cast<float>(getWidth()) / width));
        g.setFont(font);
        g.setColour(juce::Colour(0xff171717));
        g.drawFittedText(text, shadowArea, justification, 1);
        g.setColour(juce::Colour(0xfff0f0f0));
        g.drawFittedText(text, textArea, justification, 1);
    }

    void showMessage_()
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Tavi Vantor Error",
                                               PluginResources::getInitialisationError(), "OK");
    }
};

class FailedAudioProcessor : public juce::AudioProcessor
{
public:
    // Stereo buses that are active, as the plug-in's own, so a host keeps the track's routing.
    explicit FailedAudioProcessor(std::unique_ptr<juce::AudioProcessor> c)
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Input", juce::AudioChannelSet::stereo(), true)
                                   .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
          core(std::move(c))
    {
    }

    const juce::String getName() const override { return {}; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}

    // Input and output share this buffer, so leaving it untouched would pass the input through.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override { return new FailedAudioProcessorEditor(*this); }
    bool hasEditor() const override { return true; }

    // JUCE expects at least one program, even from a processor that has none.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    // The session's state is kept as the host gave it, so saving a session while the
    // installation is broken loses nothing.
    void getStateInformation(juce::MemoryBlock& destData) override
    {
        // Hosts may save and restore from different threads; the lock keeps a save from copying a
        // half-replaced block.
        const juce::ScopedLock sl(stateLock);
        destData = hostState;
    }
    void setStateInformation(const void* data, int sizeInBytes) override
    {
        const juce::ScopedLock sl(stateLock);
        // Null or empty data forgets the earlier state, so a later save does not return bytes the
        // host has since replaced.
        if (data != nullptr && sizeInBytes > 0)
            hostState.replaceAll(data, (size_t)sizeInBytes);
        else
            hostState.reset();
    }

    bool isBusesLayoutSupported(const BusesLayout& layout) const override
    {
        // With a core, the host is offered just the layouts the core accepts; without one, every
        // layout passes.
        return core != nullptr ? core->checkBusesLayoutSupported(layout) : true;
    }

private:
    std::unique_ptr<juce::AudioProcessor> core;
    juce::CriticalSection stateLock;
    juce::MemoryBlock hostState;
};

} // namespace

std::unique_ptr<juce::AudioProcessor> createFailedAudioProcessor(std::unique_ptr<juce::AudioProcessor> core)
{
    return std::make_unique<FailedAudioProcessor>(std::move(core));
}

} // namespace vj

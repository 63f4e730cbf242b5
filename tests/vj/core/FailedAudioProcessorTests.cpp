/*
 * Runs the fallback processor through the calls a host would make, around a wrapped stub whose
 * name, state and layout limit differ from the fallback's expected answers. The first test keeps
 * one fallback alive through audio, state, bus queries and deletion, so its state checks depend on
 * the order of the calls. The second opens the editor and counts painted pixels at two sizes. Both
 * set up a local deletion flag that must outlive the fallback, because the stub writes to it in
 * its destructor.
 */
#include "vj/core/FailedAudioProcessor.h"

#include "StubAudioProcessor.h"
#include "vj/core/PluginResources.h"

#include <gtest/gtest.h>

namespace
{

/** Stands in for the core a fallback processor wraps: a name, a state and a layout limit of its
    own, so the tests see which of them the fallback passes on; counts its deletion. */
struct WrappedProcessor final : vj::test::StubAudioProcessor
{
    explicit WrappedProcessor(bool& deletedFlag) : deleted(deletedFlag) {}
    ~WrappedProcessor() override { deleted = true; }
    const juce::String getName() const override { return "wrapped"; }
    // Leaves one byte when called, so a fallback that forwarded this call would fail the check for
    // an empty state.
    void getStateInformation(juce::MemoryBlock& b) override { b.append("x", 1); }
    bool isBusesLayoutSupported(const BusesLayout& layout) const override
    {
        return layout.getMainOutputChannels() <= 2;
    }
    bool& deleted;
};

TEST(FailedAudioProcessor, IsSilentHandsBackTheHostStateAndOwnsTheCore)
{
    bool deleted = false;
    auto fallback = vj::createFailedAudioProcessor(std::make_unique<WrappedProcessor>(deleted));

    juce::AudioBuffer<float> buffer(2, 48);
    // Every sample starts non-zero, so a magnitude of exactly 0 afterwards can only come from
    // processBlock clearing both channels.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 48; ++i)
            buffer.setSample(c, i, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)9), 0);
    fallback->processBlock(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, 48), 0.0f);
    EXPECT_EQ(midi.getNumEvents(), 1);

    // Filled beforehand, so a size of 0 shows that the block is emptied when no state has been
    // set, not merely left alone.
    juce::MemoryBlock state("stale", 5);
    fallback->getStateInformation(state);
    EXPECT_EQ(state.getSize(), 0u);
    // The zeros inside the text are deliberate. sizeof counts past them and includes the final
    // terminator, while a string length would stop after five bytes, so the round trip must keep
    // the full size.
    const char bytes[] = "VC2!\x05\0\0\0<a/>\0 and bytes it cannot read";
    const juce::MemoryBlock session(bytes, sizeof(bytes));
    fallback->setStateInformation(session.getData(), (int)session.getSize());
    fallback->getStateInformation(state);
    EXPECT_EQ(state, session);
    EXPECT_EQ(fallback->getName(), "");
    EXPECT_TRUE(fallback->acceptsMidi());
    EXPECT_EQ(fallback->getNumPrograms(), 1);

    // Hosts see one active stereo bus each way, as with the working plug-in.
    EXPECT_EQ(fallback->getTotalNumInputChannels(), 2);
    EXPECT_EQ(fallback->getTotalNumOutputChannels(), 2);
    // Fatal checks, because the lines below dereference bus 0 in each direction.
    ASSERT_EQ(fallback->getBusCount(true), 1);
    ASSERT_EQ(fallback->getBusCount(false), 1);
    EXPECT_TRUE(fallback->getBus(true, 0)->isEnabled());
    EXPECT_TRUE(fallback->getBus(false, 0)->isEnabled());
    EXPECT_EQ(fallback->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(fallback->getBus(false, 0)->getName(), "Output");

    // Six output channels exceed the stub's limit of two, so the fallback has to refuse this
    // layout too.
    juce::AudioProcessor::BusesLayout wide;
    wide.inputBuses.add(juce::AudioChannelSet::stereo());
    wide.outputBuses.add(juce::AudioChannelSet::create5point1());
    EXPECT_FALSE(fallback->checkBusesLayoutSupported(wide));

    fallback.reset();
    EXPECT_TRUE(deleted);
}

TEST(FailedAudioProcessor, EditorPaintsTheFailureAndNothingWhenTooNarrow)
{
    bool deleted = false;
    vj::PluginResources::setInitialisationError("Installation seems to be corrupted.");
    auto fallback = vj::createFailedAudioProcessor(std::make_unique<WrappedProcessor>(deleted));
    std::unique_ptr<juce::AudioProcessorEditor> editor(fallback->createEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getWidth(), 300);
    EXPECT_EQ(editor->getHeight(), 200);
    EXPECT_EQ(editor->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));

    // Counts the pixels that are no longer transparent. The image starts cleared, so any alpha
    // above 0 was painted. The editor is resized first so that it paints at the image's size.
    const auto paintedPixels = [&](int w, int h)
    {
        editor->setSize(w, h);
        juce::Image image(juce::Image::ARGB, w, h, true);
        juce::Graphics g(image);
        editor->paintEntireComponent(g, false);
        int painted = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                painted += image.getPixelAt(x, y).getAlpha() != 0 ? 1 : 0;
        return painted;
    };
    EXPECT_EQ(paintedPixels(9, 100), 0);
    EXPECT_EQ(paintedPixels(300, 200), 300 * 200);

    // The error text is static and would carry over into later tests, so it is cleared once the
    // editor is gone.
    editor.reset();
    vj::PluginResources::setInitialisationError({});
}

} // namespace

/*
 * Sets up the processor: its settings and factories, its automations, the bus layouts it accepts
 * and the component shown as its editor. The constructor passes productSettings() to the base
 * class and then adds one automation for each host parameter name, in catalog order. When an
 * editor is requested, the graphic resources are checked first and decide between the real editor
 * and a label with an error text.
 */
#include "Tavis/app_Vantor/Core.h"
#include "Tavis/app_Vantor/Editor.h"

#include "Tavis/app_Vantor/Catalog.h"
#include "Tavis/app_Vantor/GraphicResources.h"
#include "Tavis/app_Vantor/ProductInfo.h"
#include "Tavis/app_Vantor/Resources.h"
#include "Tavis/app_Vantor/Setup.h"
#include "vj/core/PluginResources.h"

namespace
{
vj::PluginCore::Settings productSettings()
{
    using Set = juce::AudioChannelSet;
    return vj::PluginCore::Settings()
        .withoutHostPosition()
        .withoutUndoRecording()
        .withLatencyReporting()
        .withBusesProperties(vj::PluginCore::BusesProperties()
                                 .withInput("Input", Set::stereo(), true)
                                 .withOutput("Output", Set::stereo(), true))
        .withName(ProductInfo::name)
        .withSetupFactory([] { return Setup::create(); })
        .withResourcesFactory([] { Resources::create(); });
}
} // namespace

juce::int32 Core::AAXExtensions::getPluginIDForMainBusConfig(const juce::AudioChannelSet& mainInputLayout,
                                                             const juce::AudioChannelSet& mainOutputLayout,
                                                             bool idForAudioSuite) const
{
    return juce::AAXClientExtensions::getPluginIDForMainBusConfig(mainInputLayout, mainOutputLayout,
                                                                  idForAudioSuite);
}

Core::Core() : TavisCore(productSettings())
{
    // Without a setup no automations are added, so the processor then has none of the catalog's
    // host parameters.
    if (getSetup() == nullptr)
        return;

    for (const auto& name : Catalog::getHostParameterNames())
        addAutomation(new Automation(*this, vj::ParameterRef(0, name)));
}

// Accepts mono to mono and stereo to stereo. Mono to stereo fails the last test, and a bus of more
// than two channels, main or not, fails the first.
bool Core::isBusesLayoutSupported(const BusesLayout& layout) const
{
    for (const auto* buses : {&layout.inputBuses, &layout.outputBuses})
        for (const auto& bus : *buses)
            if (bus.size() > 2)
                return false;

    if (layout.inputBuses.isEmpty() || layout.getMainInputChannels() == 0 || layout.outputBuses.isEmpty())
        return false;

    const int in = layout.getMainInputChannels();
    const int out = layout.getMainOutputChannels();
    return (in == 1 && out == 1) || (in == 2 && out == 2);
}

// The result is a raw pointer to a new component in both cases, so the caller has to take
// ownership.
juce::Component* Core::createEditorContent()
{
    if (checkGraphicResources())
        return new Editor(this);
    return createResourceErrorLabel().release();
}

juce::String Core::getVersionNumber() const
{
    return ProductInfo::version;
}

std::unique_ptr<juce::Label> Core::createResourceErrorLabel()
{
    const juce::String text =
        juce::String("Error loading graphic resources.\n\nTo fix the issue, please re-install\n") +
        ProductInfo::name + " ver. " + ProductInfo::version;
    const juce::Font font(20.0f, juce::Font::bold);

    auto label = std::make_unique<juce::Label>("error message", text);
    label->setFont(font);
    label->setColour(juce::Label::backgroundColourId, juce::Colour(0xff8b0000));
    label->setColour(juce::Label::textColourId, juce::Colour(0xffffffff));
    label->setBorderSize(juce::BorderSize<int>(40));
    label->setJustificationType(juce::Justification::centredLeft);

    float width = 0.0f, height = 0.0f;
    // Sizes the label to its text: the widest line, and one font height per line, blank ones
    // included. Four lines at height 20 give 80, plus the 40 pixel border on both sides, so 160
    // high.
    for (const auto& line : juce::StringArray::fromLines(text))
    {
        width = std::max(width, font.getStringWidthFloat(line));
        height += font.getHeight();
    }
    label->setBounds(0, 0, (int)std::ceil(width) + 80, (int)std::ceil(height) + 80);
    return label;
}

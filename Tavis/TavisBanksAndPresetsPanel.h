#pragma once

#include "Tavis/TavisButtonLookAndFeel.h"
#include "Tavis/TavisToolbar.h"
#include "jaxo/FlatScrollBarLookAndFeel.h"
#include "vj/presets/browser/PluginPresetManagerComponent.h"

/** The family's styling of the framework's preset browser: bank and preset lists side by side under
    their labels, rows 24 high on black, the family palette, flat scroll bars, and trash-can buttons;
    the flag markers, the loaded-preset label and the dirty dot are off. The start state's name is
    kept for itself, as in the toolbar. */
class TavisToolbar::PresetManagerComponent : public vj::PluginPresetManagerComponent,
                                             public juce::DragAndDropContainer
{
public:
    explicit PresetManagerComponent(vj::PluginCore& core);
    ~PresetManagerComponent() override;

    void layoutChildren() override;
    void paintBankRow(juce::Graphics& g, int bank, int width, int height, bool selected, bool enabled,
                      int row) override;
    void paintPresetRow(juce::Graphics& g, int bank, int preset, int width, int height, bool selected,
                        bool enabled) override;
    juce::String admissiblePresetName(const juce::String& name) const override;

private:
    juce::Font rowFont;
    TavisButtonLookAndFeel buttonLookAndFeel;
    jaxo::FlatScrollBarLookAndFeel scrollBarLookAndFeel;
    juce::Label banksLabel{"banksLabel", "BANKS"};
    juce::Label presetsLabel{"presetsLabel", "PRESETS"};
};

/** The 500 x 400 panel the toolbar shows below its preset button in banks mode: the browser inside a
    one-pixel black frame, with a hidden anchor that gives its dialogs the family alert look. */
class TavisToolbar::BanksAndPresetsPanel : public juce::Component
{
public:
    explicit BanksAndPresetsPanel(vj::PluginCore& core);

    void paint(juce::Graphics& g) override;
    void resized() override;

    PresetManagerComponent& getPresetManagerComponent() noexcept { return component; }

private:
    juce::Component anchor;
    PresetManagerComponent component;
};

#pragma once

#include "Tavis/TavisABWidgetsCarer.h"
#include "Tavis/TavisButtonLookAndFeel.h"
#include "Tavis/TavisEditor.h"
#include "Tavis/TavisPresetActions.h"
#include "jaxo/LambdaMouseListener.h"
#include "vj/gui/ParameterSwitchCarer.h"
#include "vj/gui/PresetDirtyIndicator.h"
#include "vj/gui/UndoRedoButtonCarer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The strip across the top of every family editor: power, previous and next preset, the preset
    menu button with the current preset's name and its unsaved-changes dot, SAVE and SAVE AS, the
    A/B comparison group, undo and redo, and the menu at the right edge.

    Every button is drawn by its own TavisButtonLookAndFeel from a vector icon or a short text.
    Look-and-feels are declared before the widgets that use them and carers after the widgets they
    drive, so destruction never leaves a widget with a dead look-and-feel. Menus are shown
    asynchronously and their actions do nothing once the toolbar is gone. The preset work itself
    is TavisPresetActions'. Message thread only.
*/
class TavisToolbar : public juce::Component, private juce::Button::Listener
{
public:
    explicit TavisToolbar(TavisEditor& editor);
    ~TavisToolbar() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The menu of the button at the right edge, built as a click builds it. */
    juce::PopupMenu createBurgerMenu(bool altHeld);

    TavisPresetActions& getPresetActions() noexcept { return *presetActions; }

    class PresetManagerComponent;
    class BanksAndPresetsPanel;
    /** The banks-and-presets panel once the preset button opened it in banks mode, else none. */
    BanksAndPresetsPanel* getBanksAndPresetsPanel() const noexcept { return banksAndPresetsPanel.get(); }
    juce::Component& getOverlay() noexcept { return overlay; }

private:
    void buttonClicked(juce::Button* button) override;

    void showPresetMenu_();
    void showBanksAndPresetsPanel_();
    void popupBurgerMenu_();
    void updatePresetDisplay_();

    TavisEditor& editor;
    TavisCore& core;
    const int presetButtonWidth;
    const juce::File manualFile;

    TavisButtonLookAndFeel powerLookAndFeel;
    juce::TextButton powerSwitch;
    std::unique_ptr<vj::ParameterSwitchCarer> powerCarer;

    TavisButtonLookAndFeel previousLookAndFeel, nextLookAndFeel, presetMenuLookAndFeel, saveLookAndFeel;
    juce::TextButton previousButton, nextButton, presetMenuButton, saveButton, saveAsButton;

    vj::PresetManager* presetManager = nullptr;
    std::unique_ptr<TavisPresetActions> presetActions;
    juce::Component overlay;
    jaxo::LambdaMouseListener overlayMouseListener;
    std::unique_ptr<BanksAndPresetsPanel> banksAndPresetsPanel;

    juce::Label presetName;
    vj::PresetDirtyIndicator dirtyIndicator{"presetDirtyIndicator"};
    vj::PluginCore::LambdaListener presetDisplayListener;

    TavisButtonLookAndFeel abLookAndFeel, abCopyLookAndFeel, baCopyLookAndFeel;
    juce::TextButton aButton, bButton, abCopyButton, baCopyButton;
    std::unique_ptr<TavisABWidgetsCarer> abCarer;

    TavisButtonLookAndFeel undoLookAndFeel, redoLookAndFeel;
    juce::TextButton undoButton, redoButton;
    std::unique_ptr<vj::UndoRedoButtonCarer> undoCarer, redoCarer;

    TavisButtonLookAndFeel menuLookAndFeel;
    juce::TextButton menuButton;

    JUCE_DECLARE_NON_COPYABLE(TavisToolbar)
};

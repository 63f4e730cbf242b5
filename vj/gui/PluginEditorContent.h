#pragma once

#include "vj/core/base/TapDetector.h"
#include "vj/gui/PluginSimpleEditorContent.h"
#include "vj/gui/PresetManagerView.h"
#include "vj/gui/ProSlider.h"
#include "vj/gui/RichTextButton.h"
#include "vj/gui/box/AbstractSpriteComponent.h"

#include <memory>

namespace vj
{

struct LabelStyle;
class SpriteFrames;
class TallyButton;

/** The generic way of binding controls to parameters, without carers: each control carries its
    ParameterRef and control type in its component properties, and the content listens to all of
    them, reading the binding back from the control that sent the event.

    A derived editor (also a juce::Component) creates or binds its controls here, answers the
    lookups (which slider, label, combo box... shows a parameter) and implements updateParameter
    with the update functions it needs. The content adds a value text editor that opens on a
    double-click, a tap-tempo button shown while the pointer is over a parameter's controls, and a
    right-click hook. User edits open and close host gestures; the core records the undo steps.
    A preset browser set by the derived editor follows the core's current preset, its name and its
    unsaved-changes flag. */
class PluginEditorContent : public PluginSimpleEditorContent,
                            public juce::Slider::Listener,
                            public juce::Button::Listener,
                            public juce::TextEditor::Listener,
                            public juce::ComboBox::Listener
{
public:
    PluginEditorContent(PluginCore* core, const Options& options);
    ~PluginEditorContent() override;

    // Lookups of the derived editor: the control that shows a parameter, or none.
    virtual juce::Slider* getSlider(const ParameterRef&) { return nullptr; }
    virtual TallyButton* getTallyButton(const ParameterRef&) { return nullptr; }
    virtual juce::Button* getSwitch(const ParameterRef&) { return nullptr; }
    virtual juce::Button* getSyncSwitch(const ParameterRef&) { return nullptr; }
    virtual juce::Button* getRadioButton(const ParameterRef&, int /*index*/) { return nullptr; }
    virtual juce::Label* getDisplay(const ParameterRef&) { return nullptr; }
    virtual bool isDisplayShownOnlyWhileChanging(const ParameterRef&) { return false; }
    virtual juce::TextEditor* getTextEditor(const ParameterRef&) { return nullptr; }
    virtual bool hasTextEditor(const ParameterRef&) { return false; }
    virtual juce::Component* getTapButton(const ParameterRef&) { return nullptr; }
    virtual bool hasTapButton(const ParameterRef&) { return false; }
    virtual juce::ComboBox* getComboBox(const ParameterRef&) { return nullptr; }
    virtual AbstractSpriteComponent* getSprite(const ParameterRef&) { return nullptr; }

    virtual void tempoChanged() {}
    virtual void audioSetupChanged() {}
    virtual void historyChanged() {}
    /** Brings the parameter's controls up to date (with the update functions below). */
    virtual void updateParameter(const ParameterRef& parameter) = 0;
    virtual void parameterControlRightClicked(juce::Component&, const ParameterRef&) {}

    // Binding: the control gets its type and reference and the content listens to it.
    void bindSlider(juce::Slider& slider, const ParameterRef& parameter);
    void bindButton(juce::Button& button, const ParameterRef& parameter);
    void bindSwitch(juce::Button& button, const ParameterRef& parameter);
    void bindSyncSwitch(juce::Button& button, const ParameterRef& parameter);
    void bindRadioButton(juce::Button& button, const ParameterRef& parameter, int radioIndex);
    void bindTapButton(juce::Button& button, const ParameterRef& parameter);
    void bindDisplay(juce::Label& label, const ParameterRef& parameter);
    void bindTextEditor(juce::TextEditor& editor, const ParameterRef& parameter);
    void bindComboBox(juce::ComboBox& comboBox, const ParameterRef& parameter);

    // Creation: a new control, bound; the caller owns it.
    std::unique_ptr<ProSlider> createSlider(const juce::String& name, const ProSlider::Options& options,
                                            const ParameterRef& parameter);
    std::unique_ptr<RichTextButton> createButton(const juce::String& name,
                                                 const RichTextButton::Options& options,
                                                 const ParameterRef& parameter);
    std::unique_ptr<RichTextButton> createSwitch(const juce::String& name,
                                                 const RichTextButton::Options& options,
                                                 const ParameterRef& parameter);
    std::unique_ptr<juce::ToggleButton> createToggleSwitch(const juce::String& name,
                                                           const ParameterRef& parameter);
    std::unique_ptr<RichTextButton> createSyncSwitch(const juce::String& name,
                                                     const RichTextButton::Options& options,
                                                     const ParameterRef& parameter);
    std::unique_ptr<RichTextButton> createRadioButton(const juce::String& name,
                                                      const RichTextButton::Options& options,
                                                      const ParameterRef& parameter, int radioIndex);
    std::unique_ptr<RichTextButton> createTapButton(const juce::String& name,
                                                    const RichTextButton::Options& options,
                                                    const ParameterRef& parameter);
    std::unique_ptr<TallyButton> createTallyButton(const juce::String& name, const SpriteFrames& frames,
                                                   const ParameterRef& parameter);
    std::unique_ptr<juce::Label> createDisplay(const juce::String& name, const LabelStyle& style,
                                               const ParameterRef& parameter);
    std::unique_ptr<juce::TextEditor> createTextEditor(const juce::String& name,
                                                       const ParameterRef& parameter);
    std::unique_ptr<juce::ComboBox> createComboBox(const juce::String& name, const ParameterRef& parameter);

    // Updates from the core's values; each does nothing when its lookup finds no control.
    void updateSlider(const ParameterRef& parameter);
    void updateTallyButton(const ParameterRef& parameter);
    void updateSwitch(const ParameterRef& parameter, bool withText);
    void updateSyncSwitch(const ParameterRef& parameter);
    void updateRadioButtons(const ParameterRef& parameter);
    void updateDisplay(const ParameterRef& parameter, bool withUnit);
    void updateTextEditor(const ParameterRef& parameter);
    void updateComboBox(const ParameterRef& parameter);
    void updateSprite(const ParameterRef& parameter);

    /** The text editor the double-click handler shows, or none. */
    juce::TextEditor* getShownTextEditor() const;
    /** The tap button shown for the pointer's parameter, or none. */
    juce::Component* getShownTapButton() const;

    /** The preset browser kept in step with the core, or none (the default). */
    void setPresetManagerComponent(PresetManagerView* browser) { presetManagerComponent = browser; }
    PresetManagerView* getPresetManagerComponent() const { return presetManagerComponent.get(); }

    // Core notifications.
    void bpmChanged(PluginCore&) override;
    void busesLayoutChanged(PluginCore&) override;
    void sampleRateChanged(PluginCore&) override;
    void undoHistoryChanged(PluginCore&) override;
    void parameterChanged(PluginCore&, const ParameterRef& parameter, void* source) override;
    void parameterSyncChanged(PluginCore&, const ParameterRef& parameter, void* source) override;
    void stateLoaded(PluginCore& core, int loadMode) override;
    void sourcePresetChanged(PluginCore& core) override;
    void stateDirtyChanged(PluginCore& core) override;

    // Control notifications.
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox* comboBox) override;

    class SwitchOrButtonBeginEndChangeHelper;
    class ParameterEditorVisibilityHelper;
    class ParameterTapButtonVisibilityHelper;
    class ParameterControlRightClickHelper;

private:
    PluginCore& core_() const { return *getCore(); }

    void bind_(juce::Component& component, const juce::String& type, const ParameterRef& parameter);
    void unbind_(juce::Component& component);
    void showDisplayWhileChanging_(const ParameterRef& parameter, bool show);
    void tapped_(juce::Button& button, const ParameterRef& parameter);
    void showSourcePreset_();

    std::unique_ptr<SwitchOrButtonBeginEndChangeHelper> beginEndHelper;
    std::unique_ptr<ParameterEditorVisibilityHelper> editorVisibilityHelper;
    std::unique_ptr<ParameterTapButtonVisibilityHelper> tapVisibilityHelper;
    std::unique_ptr<ParameterControlRightClickHelper> rightClickHelper;
    TapDetector tapDetector;
    ParameterRef tappedParameter{0, {}};
    juce::Array<juce::Component::SafePointer<juce::Component>> boundControls;
    juce::WeakReference<PresetManagerView> presetManagerComponent;
};

} // namespace vj

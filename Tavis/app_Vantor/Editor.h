#pragma once

#include "Tavis/TavisEditor.h"
#include "Tavis/TavisToolbar.h"
#include "jaxo/Ticker.h"
#include "jaxo/WithLambdaPaint.h"
#include "vj/core/PreferencesSet.h"
#include "vj/gui/LambdaParameterCarer.h"
#include "vj/gui/MouseRegion.h"
#include "vj/gui/ParameterButtonCarerBase.h"
#include "vj/gui/ParameterDisplayCarer.h"
#include "vj/gui/ParameterSliderCarer.h"
#include "vj/gui/ParameterSpriteCarer.h"
#include "vj/gui/ParameterSwitchCarer.h"
#include "vj/gui/ProSlider.h"
#include "vj/gui/RichTextButton.h"
#include "vj/gui/box/KnobLaF.h"
#include "vj/gui/box/SpriteComponent.h"
#include "vj/gui/box/SwitchLaF.h"
#include "vj/gui/box/WithBoxHitTest.h"

#include <array>
#include <memory>

class Core;

/**
    The product's editor: the toolbar's place along the top, one of three revision panels (VU, XT, A,
    after "revision"), each a mid strip and, in mid/side mode, a side strip below it, and the master
    section under the panel. Every control is a sprite widget from the editor's asset boxes bound to
    its parameter by a carer; the meters follow the shared ticker. Sizes are logical pixels; the zoom
    of the family editor scales the whole content. Message thread only.
*/
class Editor : public TavisEditor, private jaxo::Ticker::Listener, private vj::MouseRegion::Listener
{
public:
    using Knob = vj::box::WithBoxHitTest<vj::ProSlider>;
    using Switch = vj::box::WithBoxHitTest<vj::RichTextButton>;

    /** Height of the toolbar's place along the top. */
    static constexpr int kToolbarHeight = 40;

    enum Panel
    {
        vuPanel = 0,
        xtPanel = 1,
        aPanel = 2
    };

    struct KnobHolder
    {
        std::unique_ptr<Knob> knob;
        std::unique_ptr<vj::ParameterSliderCarer> carer;
        std::unique_ptr<juce::Label> label;
        std::unique_ptr<vj::ParameterDisplayCarer> labelCarer;
    };

    struct SwitchHolder
    {
        std::unique_ptr<Switch> button;
        std::unique_ptr<vj::ParameterButtonCarerBase> carer;
    };

    struct SpriteHolder
    {
        std::unique_ptr<vj::box::SpriteComponent> sprite;
        std::unique_ptr<vj::ParameterSpriteCarer> carer;
    };

    /** Shows the solo button while its parameter is on; it never hides it. */
    class VisibilityCarer : public vj::SingleParameterWidgetCarer
    {
    public:
        VisibilityCarer(vj::PluginCore& core, const vj::ParameterRef& parameter, juce::Component& button);
        void updateWidget() override;

    private:
        juce::Component& button;
    };

    /** One mid or side strip of a revision panel. Meters: 0 input, 1 output, 2 gain reduction; gain
        LEDs: below dark, above dark, below lit, above lit. */
    struct Strip
    {
        Panel panel = vuPanel;
        bool side = false;
        vj::ScaledImage background;
        jaxo::WithLambdaPaint<juce::Component> component;
        KnobHolder threshold, compression, outGain;
        SwitchHolder overEasySwitch;
        SpriteHolder overEasyLed;
        std::array<SpriteHolder, 4> gainLeds;
        SwitchHolder meterModeSwitch;
        std::array<SpriteHolder, 2> meterModeLeds;
        std::array<SpriteHolder, 3> meters;
        std::unique_ptr<vj::LambdaParameterCarer> meterModeCarer;
        std::array<SwitchHolder, 3> vuMeterModeButtons;
        std::unique_ptr<vj::LambdaParameterCarer> vuMeterModeCarer;
        std::unique_ptr<vj::RichTextButton> soloButton;
        std::unique_ptr<vj::ParameterSwitchCarer> soloCarer;
        vj::MouseRegion mouseRegion{"solo region"};
        std::unique_ptr<VisibilityCarer> visibilityCarer;

        /** The strip's twin of a mid parameter name: "side_" before it on a side strip. */
        juce::String parameterName(const juce::String& midName) const;
        juce::String soloParameterName() const { return side ? "side_solo" : "mid_solo"; }
    };

    struct MasterSection
    {
        vj::ScaledImage background;
        jaxo::WithLambdaPaint<juce::Component> component;
        KnobHolder inLevel, parallel, outLevel, harmonics, lfSens;
        std::array<SwitchHolder, 3> revisionButtons;
        SwitchHolder midSideSwitch;
        std::unique_ptr<vj::LambdaParameterCarer> midSideCarer, revisionCarer;
        std::unique_ptr<vj::PluginCore::LambdaListener> panelListener;
    };

    /** The preferences panel in its window, with a carer beside each widget. */
    struct PreferencesRows
    {
        std::unique_ptr<juce::Component> panel;
        std::unique_ptr<PreferencesWindow> window;
        std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
        std::unique_ptr<juce::ToggleButton> confirmLosingChanges;
        std::unique_ptr<vj::PreferencesSet::Carer> confirmLosingChangesCarer;
        std::unique_ptr<juce::ToggleButton> confirmOverwriting;
        std::unique_ptr<vj::PreferencesSet::Carer> confirmOverwritingCarer;
        std::unique_ptr<juce::ToggleButton> showScribbles;
        std::unique_ptr<vj::PreferencesSet::Carer> showScribblesCarer;
        std::unique_ptr<juce::Label> oversamplingCaption;
        std::unique_ptr<juce::ComboBox> oversampling;
        std::unique_ptr<vj::PreferencesSet::ComboBoxCarer> oversamplingCarer;
        std::unique_ptr<juce::Label> calibrationCaption;
        std::unique_ptr<juce::ComboBox> calibration;
        std::unique_ptr<vj::PreferencesSet::ComboBoxCarer> calibrationCarer;
        std::unique_ptr<juce::Label> zoomCaption;
        std::unique_ptr<juce::ComboBox> zoom;
        std::unique_ptr<vj::PreferencesSet::ComboBoxCarer> zoomCarer;
    };

    explicit Editor(Core* core);
    ~Editor() override;

    void paint(juce::Graphics& g) override;
    juce::Rectangle<int> getContentArea() const override;
    PreferencesWindow* getPreferencesWindow() override;
    vj::box::Box& getScribbleBox() override;
    /** Builds the notes as every family editor does; the first editor of the process then starts the
        check for a newer version. */
    void startUpCompleted() override;

    /** One meter update from the current setup. */
    void updateMeters();

    /** The place the toolbar takes: a plain component of the editor's width, 40 high. */
    juce::Component& getToolbarPlace() noexcept { return toolbarPlace; }
    TavisToolbar& getToolbar() noexcept { return *toolbar; }
    const Strip& getStrip(Panel panel, bool side) const { return strips[(size_t)panel * 2 + (side ? 1 : 0)]; }
    const MasterSection& getMasterSection() const noexcept { return master; }
    const PreferencesRows& getPreferencesRows() const noexcept { return preferences; }

    /** The compression knob's travel: the VU knob reaches 0.72 of the parameter, XT and A the whole
        range with a square law below 0.72. */
    static float vuCompressionToParameter(double slider);
    static double vuCompressionToSlider(float parameter);
    static float stripCompressionToParameter(double slider);
    static double stripCompressionToSlider(float parameter);

private:
    void tick(jaxo::Ticker& ticker) override;
    void mouseRegionEntered(vj::MouseRegion& region) override;
    void mouseRegionExited(vj::MouseRegion& region) override;

    void buildStrip_(Strip& strip, int top);
    void buildVuControls_(Strip& strip);
    void buildStripControls_(Strip& strip);
    void buildMaster_();
    void buildPreferences_();
    void updatePanelVisibility_();
    void paintStripRole_(juce::Graphics& g, const Strip& strip) const;

    void addKnobWithValueLabel_(KnobHolder& holder, juce::Component& parent, const juce::String& parameter,
                                juce::Point<int> position, vj::box::KnobLaF& lookAndFeel, bool withLabel);
    void addParameterSwitch_(SwitchHolder& holder, juce::Component& parent, const juce::String& parameter,
                             juce::Point<int> position, vj::box::SwitchLaF& lookAndFeel);
    void addParameterRadioButton_(SwitchHolder& holder, juce::Component& parent, int value,
                                  const juce::String& parameter, juce::Point<int> position,
                                  vj::box::SwitchLaF& lookAndFeel);
    void addSoloButton_(Strip& strip, juce::Rectangle<int> bounds);
    void addParameterSprite_(SpriteHolder& holder, juce::Component& parent, const juce::String& parameter,
                             juce::Point<int> position, vj::box::Box& box);
    void addPreferenceCheckBox_(std::unique_ptr<juce::ToggleButton>& button,
                                std::unique_ptr<vj::PreferencesSet::Carer>& carer, const juce::String& text,
                                int preferenceId, juce::Rectangle<int> bounds);

    vj::ParameterRef ref_(const juce::String& name) const;
    bool readBool_(const juce::String& name) const;

    Core& core;
    jaxo::WithLambdaPaint<juce::Component> toolbarPlace;
    PreferencesRows preferences;
    std::array<Strip, 6> strips;
    MasterSection master;
    int width = 0;
    bool showsStripRoles = false;
    std::unique_ptr<TavisToolbar> toolbar;

    JUCE_DECLARE_NON_COPYABLE(Editor)
};

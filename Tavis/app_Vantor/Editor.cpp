/*
 * Builds the editor window and keeps it in step with the processor. Six strips, a mid and a side
 * one for each of three panels, are all created up front, and updatePanelVisibility_() shows those
 * that match the revision and mid/side parameters and moves the master section below them. Knobs,
 * switches and some LEDs are tied to parameters by carers, while meters and gain LEDs are redrawn
 * from a snapshot on each tick. The add... helpers create a widget, place it and attach its carer,
 * so the build... methods are mostly positions and look-and-feels.
 */
#include "Tavis/app_Vantor/Editor.h"

#include "Tavis/TavisCheckBoxLookAndFeel.h"
#include "Tavis/TavisComboBoxLookAndFeel.h"
#include "Tavis/TavisPalette.h"
#include "Tavis/TavisResources.h"
#include "Tavis/app_Vantor/Core.h"
#include "Tavis/app_Vantor/EditorCatalog.h"
#include "Tavis/app_Vantor/MeterTables.h"
#include "Tavis/app_Vantor/Resources.h"
#include "Tavis/app_Vantor/Setup.h"
#include "vj/gui/ParameterRadioCarer.h"
#include "vj/gui/PreferencesSetSwitchCarer.h"
#include "vj/server/NewVersionCheck.h"
#include "vj/server/VersionCheckRecord.h"

namespace
{

constexpr const char* kManualFileName = "Vireon Tavis - User Manual.pdf";
constexpr int kSoloExitDelayMs = 200;
constexpr int kServerProductId = 3017;
// The point where both compression mappings change behaviour: the VU knob ends here, and the strip
// knob turns from a curve into a straight line.
constexpr float kCompressionKnee = 0.72f;

struct CalibrationChoice
{
    const char* text;
    float db;
};
constexpr CalibrationChoice kCalibrationChoices[] = {{"-8 dBFS", -8.0f},
                                                     {"-14 dBFS", -14.0f},
                                                     {"-16 dBFS", -16.0f},
                                                     {"-18 dBFS", -18.0f},
                                                     {"-21 dBFS", -21.0f}};

// Turns a meter value into an opacity in steps of 1/255: 0.5 gives 128/255, and 1.2 is held at 1.
// NaN and infinity give 0, since rounding them to an int has no meaningful result.
float ledAlpha(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    return (float)juce::jlimit(0, 255, juce::roundToInt(value * 255.0f)) / 255.0f;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

Editor::VisibilityCarer::VisibilityCarer(vj::PluginCore& coreToUse, const vj::ParameterRef& parameterToShow,
                                         juce::Component& buttonToShow)
    : vj::SingleParameterWidgetCarer(coreToUse, parameterToShow), button(buttonToShow)
{
}

// Shows the button but never hides it. Hiding is left to mouseRegionExited() and
// updatePanelVisibility_(), so a solo switched off under the pointer does not make its button
// vanish at once.
void Editor::VisibilityCarer::updateWidget()
{
    if (core.getParameterValue(parameter) > 0.5f)
        button.setVisible(true);
}

// The side strip's parameters are the mid names with a prefix, so "threshold" becomes
// "side_threshold". Solo does not follow this pattern, as its pair is mid_solo and side_solo, and
// goes through soloParameterName().
juce::String Editor::Strip::parameterName(const juce::String& midName) const
{
    return side ? "side_" + midName : midName;
}

// ---------------------------------------------------------------------------------------------------

float Editor::vuCompressionToParameter(double slider)
{
    // The full knob travel covers the parameter up to the knee: slider 0.5 gives 0.36 and slider 1
    // gives 0.72.
    return kCompressionKnee * (float)slider;
}

// Inverse of vuCompressionToParameter() up to the knee. Higher parameter values, which the other
// panels can set, rest at the end of the knob: 0.9 shows as 1, and moving the knob from there
// brings the parameter to 0.72 or less.
double Editor::vuCompressionToSlider(float parameter)
{
    return std::min(1.0, (double)parameter / kCompressionKnee);
}

// Square curve below the knee, identity above it, which gives finer control at low settings.
// Slider 0.36 is half the knee, so the result is 0.72 * 0.25 = 0.18. Both branches meet at 0.72,
// so the knob has no jump.
float Editor::stripCompressionToParameter(double slider)
{
    if (slider < kCompressionKnee)
    {
        const double x = slider / kCompressionKnee;
        return (float)(kCompressionKnee * x * x);
    }
    return (float)slider;
}

// Exact inverse of stripCompressionToParameter(); the two must be changed together or the knob
// will move away from where it was put. Parameter 0.5, the catalog default, sits at slider 0.6.
// The max() keeps a negative value out of the square root.
double Editor::stripCompressionToSlider(float parameter)
{
    if (parameter < kCompressionKnee)
        return kCompressionKnee * std::sqrt(std::max(0.0, (double)parameter / kCompressionKnee));
    return parameter;
}

// ---------------------------------------------------------------------------------------------------

Editor::Editor(Core* coreToUse)
    : TavisEditor(coreToUse, Options()
                                 .withUndoRedoAtRight()
                                 .withManualFile(
                                     vj::PluginResources::getInstance()->getInstallationFolder().getChildFile(
                                         kManualFileName))
                                 .withImportExport()),
      core(*coreToUse)
{
    // Strips come in pairs, mid at the even index and side at the odd one: index 3 is panel 1,
    // side. The code that finds a panel's strips as panel * 2 and panel * 2 + 1 relies on this.
    for (size_t i = 0; i < strips.size(); ++i)
    {
        strips[i].panel = (Panel)(i / 2);
        strips[i].side = (i % 2) == 1;
    }

    // This look-and-feel is JUCE's default for the whole process, so the colours reach tooltips
    // outside this editor too.
    auto& defaultLookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    defaultLookAndFeel.setColour(juce::TooltipWindow::backgroundColourId,
                                 juce::Colour(64, 64, 64).withAlpha(0.8f));
    defaultLookAndFeel.setColour(juce::TooltipWindow::outlineColourId, juce::Colour(TavisPalette::text));

    EditorCatalog::sharedLookAndFeels();

    auto& backgrounds = EditorCatalog::backgrounds();
    const auto& vuBackground = backgrounds.getImage("bg_vu");
    const auto& aBackground = backgrounds.getImage("bg_a");
    const auto& xtBackground = backgrounds.getImage("bg_xt");
    master.background = backgrounds.getImage("bg_master");
    // The master image sets the width of the whole editor, so it has to be loaded before the
    // toolbar place gets its bounds.
    width = master.background.getBounds().getWidth();

    toolbarPlace.setName("toolbarPlace");
    toolbarPlace.paintFunction = [this](juce::Graphics& g)
    {
        const auto area = toolbarPlace.getLocalBounds().toFloat();
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff1c1c1c), 0.0f, 0.0f, juce::Colour(0xff0e0e0e),
                                               0.0f, area.getBottom(), false));
        g.fillRect(area);
        // A black line one pixel high separates the toolbar from the strip below.
        g.setColour(juce::Colour(0xff000000));
        g.fillRect(area.withTop(area.getBottom() - 1.0f));
    };
    toolbarPlace.setBounds(0, 0, width, kToolbarHeight);
    addAndMakeVisible(toolbarPlace);

    // Backgrounds must be in place before buildStrip_(), which takes each strip's size from its
    // image.
    for (auto& strip : strips)
        strip.background = strip.panel == vuPanel   ? vuBackground
                           : strip.panel == xtPanel ? xtBackground
                                                    : aBackground;

    // The mid strip of each panel starts right under the toolbar and its side strip under that
    // mid, so the three panels lie on top of each other and visibility picks one. The index i - 1
    // is valid because a side strip is never first.
    for (size_t i = 0; i < strips.size(); ++i)
    {
        auto& strip = strips[i];
        buildStrip_(strip, strip.side ? strips[i - 1].component.getBottom() : toolbarPlace.getBottom());
    }

    buildMaster_();
    setSize(width, master.component.getBottom());
    buildPreferences_();
    toolbar = std::make_unique<TavisToolbar>(*this);
    toolbar->setBounds(toolbarPlace.getLocalBounds());
    toolbarPlace.addAndMakeVisible(*toolbar);

    // The handler is set before refresh(), so that the first refresh already lays out the panels.
    // It reads the solo buttons and visibility carers of all strips, which is why the strips are
    // built earlier.
    master.midSideCarer = std::make_unique<vj::LambdaParameterCarer>(core, ref_("mid_side_mode"));
    master.midSideCarer->onUpdate = [this](vj::LambdaParameterCarer&) { updatePanelVisibility_(); };
    master.midSideCarer->refresh();
    master.revisionCarer = std::make_unique<vj::LambdaParameterCarer>(core, ref_("revision"));
    master.revisionCarer->onUpdate = [this](vj::LambdaParameterCarer&) { updatePanelVisibility_(); };
    master.revisionCarer->refresh();

    master.panelListener = std::make_unique<vj::PluginCore::LambdaListener>();
    master.panelListener->onBusesLayoutChanged = [this](vj::PluginCore&) { updatePanelVisibility_(); };
    // The core gets a raw pointer, so the destructor has to take the listener out before freeing
    // it.
    core.addListener(master.panelListener.get());

    setWantsKeyboardFocus(true);
    // Comes last because a tick runs updateMeters(), which touches the meter and LED sprites of
    // every strip.
    jaxo::sharedTicker().addListener(this);
}

Editor::~Editor()
{
    // Detaches the editor from whatever could still call it before its members go. The panel
    // listener is removed from the core first and freed after that, so the core never holds a
    // pointer to a dead listener.
    for (auto& strip : strips)
        strip.mouseRegion.removeListener(this);
    jaxo::sharedTicker().removeListener(this);
    core.removeListener(master.panelListener.get());
    master.panelListener.reset();
}

void Editor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff000000));
}

// The part below the toolbar. The height is held at 0 while the editor is still shorter than the
// toolbar, for instance before the constructor has set a size.
juce::Rectangle<int> Editor::getContentArea() const
{
    const int top = toolbarPlace.getBottom();
    return {0, top, getWidth(), std::max(0, getHeight() - top)};
}

// Null until buildPreferences_() has run; the editor keeps ownership of the window.
TavisEditor::PreferencesWindow* Editor::getPreferencesWindow()
{
    return preferences.window.get();
}

// Runs the base class step first and then starts the new-version check. The check needs the user
// data folder and thread launcher of TavisResources, so with any other resources object it is
// skipped.
void Editor::startUpCompleted()
{
    TavisEditor::startUpCompleted();
    auto* resources = dynamic_cast<TavisResources*>(vj::PluginResources::getInstance());
    if (resources == nullptr)
        return;

    vj::NewVersionAvailableComponent::EnterModalArgs args;
    args.productId = kServerProductId;
    args.propertiesFile = resources->getUserDataFolder().getChildFile(vj::VersionCheckRecord::fileName);
    args.parentComponent = this;
    args.launcher = &resources->getThreadLauncher();
    vj::NewVersionCheck::launchOncePerProcess(args);
}

vj::box::Box& Editor::getScribbleBox()
{
    return EditorCatalog::scribble();
}

// Uses the same leading 0 as the references Core builds for its automations, so both name the same
// parameters.
vj::ParameterRef Editor::ref_(const juce::String& name) const
{
    return {0, name};
}

bool Editor::readBool_(const juce::String& name) const
{
    return core.getParameterValue(ref_(name)) > 0.5f;
}

// ---------------------------------------------------------------------------------------------------

void Editor::buildStrip_(Strip& strip, int top)
{
    strip.component.setName(strip.side ? "side strip" : "mid strip");
    // The function keeps a reference to the strip, so the strip must stay at its address for as
    // long as its component can paint.
    strip.component.paintFunction = [this, &strip](juce::Graphics& g)
    {
        strip.background.drawAt(g, 0, 0);
        if (showsStripRoles)
            paintStripRole_(g, strip);
    };
    const auto size = strip.background.getBounds();
    strip.component.setBounds(0, top, size.getWidth(), size.getHeight());
    addAndMakeVisible(strip.component);

    // Both branches create the compression knob, the output gain knob and the solo button, which
    // the rest of this method relies on.
    if (strip.panel == vuPanel)
        buildVuControls_(strip);
    else
        buildStripControls_(strip);

    // The knob's carer was already refreshed once when it was created, without these mappings. The
    // second refresh puts the knob at the mapped position, for example 0.6 instead of 0.5 on an XT
    // or A strip.
    strip.compression.carer->setValueMappings(
        strip.panel == vuPanel ? vuCompressionToParameter : stripCompressionToParameter,
        strip.panel == vuPanel ? vuCompressionToSlider : stripCompressionToSlider);
    strip.compression.carer->refresh();

    // addSoloButton_() leaves the button visible, so it is hidden first; the carer's refresh then
    // shows it again if solo is already on. The reverse order would hide an active solo.
    strip.soloButton->setVisible(false);
    strip.visibilityCarer =
        std::make_unique<VisibilityCarer>(core, ref_(strip.soloParameterName()), *strip.soloButton);
    strip.visibilityCarer->refresh();

    // Output gain knob and solo button count as one region, and the delay gives the pointer 200 ms
    // to cross the gap between them before the button is hidden.
    strip.mouseRegion.setExitDelay(kSoloExitDelayMs);
    const vj::MouseRegion::WatchOptions watchAll{true, true, true};
    strip.mouseRegion.addComponent(strip.outGain.knob.get(), watchAll);
    strip.mouseRegion.addComponent(strip.soloButton.get(), watchAll);
    strip.mouseRegion.addListener(this);
}

void Editor::buildVuControls_(Strip& strip)
{
    auto& lafs = EditorCatalog::sharedLookAndFeels();
    auto& parent = strip.component;
    addKnobWithValueLabel_(strip.threshold, parent, strip.parameterName("threshold"), {178, 31},
                           lafs.vuThresholdKnob, false);
    addKnobWithValueLabel_(strip.compression, parent, strip.parameterName("compression"), {316, 19},
                           lafs.vuCompressionKnob, false);
    addKnobWithValueLabel_(strip.outGain, parent, strip.parameterName("out_gain"), {480, 31},
                           lafs.vuOutGainKnob, true);

    // Starting frames, which stand until the first updateMeters() call moves the meters.
    const int firstFrames[] = {100, 200, 50};
    // All three meters share one place and differ in the value they show. The empty parameter name
    // means no carer, so updateMeters() alone drives them after this.
    for (size_t i = 0; i < strip.meters.size(); ++i)
    {
        addParameterSprite_(strip.meters[i], parent, {}, {639, -3}, EditorCatalog::vuMeter());
        strip.meters[i].sprite->setFrame(firstFrames[i]);
    }

    strip.vuMeterModeCarer =
        std::make_unique<vj::LambdaParameterCarer>(core, ref_(strip.parameterName("vu_meter_mode")));
    strip.vuMeterModeCarer->onUpdate = [this, &strip](vj::LambdaParameterCarer& carer)
    {
        // The mode is the meter's index: mode 2, Gain, shows meters[2] and hides the other two.
        // The hidden meters are still updated, so switching modes shows a current reading.
        const int mode = (int)core.getParameterValue(carer.getParameterRef());
        for (size_t i = 0; i < strip.meters.size(); ++i)
            strip.meters[i].sprite->setVisible(mode == (int)i);
    };
    strip.vuMeterModeCarer->refresh();

    vj::box::SwitchLaF* buttonLafs[] = {&lafs.vuInputButton, &lafs.vuOutputButton, &lafs.vuGainButton};
    const juce::Point<int> buttonPositions[] = {{652, 95}, {651, 95}, {651, 95}};
    // The button's index is the parameter value it selects, so this order has to match the item
    // list in the catalog.
    for (int i = 0; i < 3; ++i)
        addParameterRadioButton_(strip.vuMeterModeButtons[(size_t)i], parent, i,
                                 strip.parameterName("vu_meter_mode"), buttonPositions[i], *buttonLafs[i]);

    addSoloButton_(strip, {555, 56, 29, 29});

    // Two pairs at the same two places. The last two are added later and so lie on top; they show
    // frame 1, and updateMeters() changes their opacity, which blends them over the first two.
    vj::box::Box* ledBoxes[] = {&EditorCatalog::vuBelowLed(), &EditorCatalog::vuAboveLed(),
                                &EditorCatalog::vuBelowLed(), &EditorCatalog::vuAboveLed()};
    const juce::Point<int> ledPositions[] = {{214, 33}, {244, 33}, {214, 33}, {244, 33}};
    for (size_t i = 0; i < strip.gainLeds.size(); ++i)
        addParameterSprite_(strip.gainLeds[i], parent, {}, ledPositions[i], *ledBoxes[i]);
    strip.gainLeds[2].sprite->setFrame(1);
    strip.gainLeds[3].sprite->setFrame(1);
}

void Editor::buildStripControls_(Strip& strip)
{
    auto& lafs = EditorCatalog::sharedLookAndFeels();
    auto& parent = strip.component;
    // XT and A strips share the knob positions and differ in some look-and-feels and in the place
    // of the switches and meters, the XT meters being 18 pixels further right.
    const bool xt = strip.panel == xtPanel;

    addKnobWithValueLabel_(strip.threshold, parent, strip.parameterName("threshold"), {89, -4},
                           lafs.stripThresholdKnob, false);
    addKnobWithValueLabel_(strip.compression, parent, strip.parameterName("compression"), {259, -4},
                           lafs.stripCompressionKnob, false);
    addKnobWithValueLabel_(strip.outGain, parent, strip.parameterName("out_gain"), {372, -4},
                           lafs.stripOutGainKnob, true);

    addParameterSwitch_(strip.overEasySwitch, parent, strip.parameterName("overeasy"),
                        xt ? juce::Point<int>(216, 57) : juce::Point<int>(216, 55),
                        xt ? lafs.xtOverEasySwitch : lafs.aOverEasySwitch);
    addParameterSprite_(strip.overEasyLed, parent, strip.parameterName("overeasy"), {226, 15},
                        EditorCatalog::aLed002());

    const juce::Point<int> levelPosition = xt ? juce::Point<int>(554, 25) : juce::Point<int>(536, 25);
    const juce::Point<int> gainPosition = xt ? juce::Point<int>(553, 52) : juce::Point<int>(535, 52);
    // Input and output level meters lie on top of each other and meter_mode shows one of them. The
    // gain meter has its own place below and stays visible in both modes.
    addParameterSprite_(strip.meters[0], parent, {}, levelPosition, EditorCatalog::aLevelMeter());
    addParameterSprite_(strip.meters[1], parent, {}, levelPosition, EditorCatalog::aLevelMeter());
    addParameterSprite_(strip.meters[2], parent, {}, gainPosition, EditorCatalog::aGainMeter());
    strip.meters[0].sprite->setFrame(100);
    strip.meters[1].sprite->setFrame(200);
    strip.meters[2].sprite->setFrame(50);

    strip.meterModeCarer =
        std::make_unique<vj::LambdaParameterCarer>(core, ref_(strip.parameterName("meter_mode")));
    strip.meterModeCarer->onUpdate = [this, &strip](vj::LambdaParameterCarer& carer)
    {
        const bool output = core.getParameterValue(carer.getParameterRef()) > 0.5f;
        strip.meters[0].sprite->setVisible(!output);
        strip.meters[1].sprite->setVisible(output);
    };
    strip.meterModeCarer->refresh();

    addParameterSwitch_(strip.meterModeSwitch, parent, strip.parameterName("meter_mode"),
                        xt ? juce::Point<int>(504, 57) : juce::Point<int>(485, 55),
                        xt ? lafs.xtMeterModeSwitch : lafs.aMeterModeSwitch);
    addParameterSprite_(strip.meterModeLeds[0], parent, strip.parameterName("meter_mode"),
                        xt ? juce::Point<int>(513, 17) : juce::Point<int>(495, 17), EditorCatalog::aLed004());
    // Both LEDs follow meter_mode and this one is reversed, so the upper LED stands for Input,
    // value 0, and the lower for Output, value 1.
    strip.meterModeLeds[0].carer->setReversed();
    addParameterSprite_(strip.meterModeLeds[1], parent, strip.parameterName("meter_mode"),
                        xt ? juce::Point<int>(513, 29) : juce::Point<int>(495, 29), EditorCatalog::aLed005());

    addSoloButton_(strip, {450, 14, 29, 29});

    // The same layering as on the VU strip: a fixed pair below, and a pair with frame 1 on top
    // whose opacity updateMeters() sets.
    vj::box::Box* ledBoxes[] = {&EditorCatalog::aLed001(), &EditorCatalog::aLed003(),
                                &EditorCatalog::aLed001(), &EditorCatalog::aLed003()};
    const juce::Point<int> ledPositions[] = {{213, 15}, {240, 15}, {213, 15}, {240, 15}};
    for (size_t i = 0; i < strip.gainLeds.size(); ++i)
        addParameterSprite_(strip.gainLeds[i], parent, {}, ledPositions[i], *ledBoxes[i]);
    strip.gainLeds[2].sprite->setFrame(1);
    strip.gainLeds[3].sprite->setFrame(1);
}

void Editor::buildMaster_()
{
    auto& lafs = EditorCatalog::sharedLookAndFeels();
    master.component.setName("master section");
    master.component.paintFunction = [this](juce::Graphics& g) { master.background.drawAt(g, 0, 0); };
    // The top is a starting value only; updatePanelVisibility_() moves the section under the
    // lowest visible strip.
    master.component.setBounds(0, kToolbarHeight, width, master.background.getBounds().getHeight());
    addAndMakeVisible(master.component);

    auto& parent = master.component;
    addParameterSwitch_(master.midSideSwitch, parent, "mid_side_mode", {498, -5}, lafs.midSideSwitch);
    addKnobWithValueLabel_(master.inLevel, parent, "in_level", {406, -4}, lafs.inLevelKnob, true);
    addKnobWithValueLabel_(master.parallel, parent, "parallel", {694, -4}, lafs.parallelKnob, true);
    addKnobWithValueLabel_(master.outLevel, parent, "out_level", {798, -4}, lafs.outLevelKnob, true);
    addKnobWithValueLabel_(master.harmonics, parent, "harmonics", {603, 2}, lafs.harmonicsKnob, true);
    addKnobWithValueLabel_(master.lfSens, parent, "lf_sens", {603, 51}, lafs.lfSensKnob, true);

    // Ordered by parameter value: VU is 0, XT is 1 and A is 2, as in the catalog's revision list.
    // Another order here would make a button select the wrong panel.
    vj::box::SwitchLaF* revisionLafs[] = {&lafs.revisionVuButton, &lafs.revisionXtButton,
                                          &lafs.revisionAButton};
    const juce::Point<int> revisionPositions[] = {{246, 46}, {293, 46}, {342, 46}};
    for (int i = 0; i < 3; ++i)
        addParameterRadioButton_(master.revisionButtons[(size_t)i], parent, i, "revision",
                                 revisionPositions[i], *revisionLafs[i]);
}

void Editor::buildPreferences_()
{
    // The preferences object is dereferenced unchecked, so the plug-in resources must exist and
    // provide one before an editor is built.
    auto& set = *vj::PluginResources::getInstance()->getPreferences();
    auto& rows = preferences;
    rows.panel = std::make_unique<juce::Component>();
    rows.panel->setComponentID("preferencesPanel");

    const int left = 24, gap = 8;
    // The rectangle moves down for each check box: tops at 8, 36 and 64, each 20 high with a gap
    // of 8. The first combo box therefore starts at 92.
    juce::Rectangle<int> row(left, gap, 340, 20);
    addPreferenceCheckBox_(rows.confirmLosingChanges, rows.confirmLosingChangesCarer,
                           "Ask confirmation when losing unsaved changes",
                           vj::PreferencesSet::kConfirmLosingChanges, row);
    row.setY(row.getBottom() + gap);
    addPreferenceCheckBox_(rows.confirmOverwriting, rows.confirmOverwritingCarer,
                           "Ask confirmation when overwriting another preset",
                           vj::PreferencesSet::kConfirmOverwritingPreset, row);
    row.setY(row.getBottom() + gap);
    addPreferenceCheckBox_(rows.showScribbles, rows.showScribblesCarer, "Show scribbles",
                           TavisResources::kShowScribbles, row);

    auto& comboLaf = TavisComboBoxLookAndFeel::getSharedInstance();
    int top = row.getBottom() + gap;
    // Adds one caption and combo box pair and moves top down by 34 for the next. The items are
    // added before the carer refreshes, since a stored choice can be selected only once its item
    // exists.
    auto addCombo = [&](std::unique_ptr<juce::Label>& caption, const juce::String& captionName,
                        const juce::String& captionText, std::unique_ptr<juce::ComboBox>& combo,
                        const juce::String& comboName,
                        std::unique_ptr<vj::PreferencesSet::ComboBoxCarer>& carer, int preferenceId,
                        bool storesIndex, const std::function<void(juce::ComboBox&)>& addItems)
    {
        caption = std::make_unique<juce::Label>(captionName, captionText);
        caption->setColour(juce::Label::textColourId, juce::Colour(TavisPalette::text));
        caption->setFont(comboLaf.getPopupMenuFont());
        caption->setJustificationType(juce::Justification::centredLeft);
        caption->setBounds(left, top, 142, 26);
        rows.panel->addAndMakeVisible(*caption);

        combo = std::make_unique<juce::ComboBox>(comboName);
        addItems(*combo);
        combo->setBounds(caption->getRight() + gap, top, 100, 26);
        combo->setLookAndFeel(&comboLaf);
        rows.panel->addAndMakeVisible(*combo);

        carer = std::make_unique<vj::PreferencesSet::ComboBoxCarer>(set, preferenceId, *combo);
        // Oversampling works with the item index, while calibration and zoom work with the item
        // id, because their ids are computed from the value itself.
        carer->setUseItemIds(!storesIndex);
        carer->setSaveOnChange(true);
        carer->refresh();
        top = combo->getBottom() + gap;
    };

    addCombo(rows.oversamplingCaption, "oversamplingModeCaption", "Oversampling mode:", rows.oversampling,
             "oversamplingModeComboBox", rows.oversamplingCarer, Resources::kOversamplingEnable, true,
             [](juce::ComboBox& box)
             {
                 // JUCE reserves item id 0 for no selection, so ids start at 1 even though this
                 // preference goes by index.
                 box.addItem("Off", 1);
                 box.addItem("Standard", 2);
                 box.addItem("Ultra", 3);
             });
    addCombo(rows.calibrationCaption, "meterCalibrationCaption", "Unit calibration:", rows.calibration,
             "meterCalibrationComboBox", rows.calibrationCarer, Resources::kMeterCalibration, false,
             [](juce::ComboBox& box)
             {
                 // The id carries the level in thousandths of a dB plus an offset that keeps it
                 // positive: -18 dB gives 1000000 - 18000 = 982000. Code reading the preference
                 // has to undo the same sum.
                 for (const auto& choice : kCalibrationChoices)
                     box.addItem(choice.text, 1000000 + juce::roundToInt(choice.db * 1000.0f));
             });
    addCombo(rows.zoomCaption, "Zoom percentage", "Zoom:", rows.zoom, "Choose scale percent", rows.zoomCarer,
             TavisResources::kUserScalePercent, false,
             [](juce::ComboBox& box)
             {
                 // Seven entries from 50% to 200%, each with its percentage as the id.
                 for (int percent = 50; percent <= 200; percent += 25)
                     box.addItem(juce::String(percent) + "%", percent);
             });

    // The children's union, widened on the right and at the bottom by its offsets from the top-left.
    juce::Rectangle<int> children;
    for (auto* child : rows.panel->getChildren())
        children = children.isEmpty() ? child->getBounds() : children.getUnion(child->getBounds());
    // The left and top margins are repeated at the other two edges. The check boxes reach x = 364
    // and the last combo box y = 186, so the panel becomes 388 by 194.
    rows.panel->setSize(children.getRight() + children.getX(), children.getBottom() + children.getY());

    rows.constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    // Amounts larger than the window mean that no part of it may be dragged out of view.
    rows.constrainer->setMinimumOnscreenAmounts(10000, 10000, 10000, 10000);
    rows.window = std::make_unique<PreferencesWindow>();
    rows.window->setConstrainer(rows.constrainer.get());
    // The window does not own the panel, which stays with the preferences member; the second
    // argument sizes the window to fit it. Adding it with addChildComponent() keeps it hidden for
    // now.
    rows.window->setContentNonOwned(rows.panel.get(), true);
    addChildComponent(*rows.window);
}

void Editor::addPreferenceCheckBox_(std::unique_ptr<juce::ToggleButton>& button,
                                    std::unique_ptr<vj::PreferencesSet::Carer>& carer,
                                    const juce::String& text, int preferenceId, juce::Rectangle<int> bounds)
{
    // The button goes into preferences.panel, so the panel must be created first. The carer is
    // refreshed so that the box shows the stored setting from the start, and then kept under its
    // base type.
    button = std::make_unique<juce::ToggleButton>(text);
    button->setBounds(bounds);
    button->setLookAndFeel(&TavisCheckBoxLookAndFeel::getSharedInstance());
    preferences.panel->addAndMakeVisible(*button);
    auto switchCarer = std::make_unique<vj::PreferencesSet::SwitchCarer>(
        *vj::PluginResources::getInstance()->getPreferences(), preferenceId, *button);
    switchCarer->setSaveOnChange(true);
    switchCarer->refresh();
    carer = std::move(switchCarer);
}

// ---------------------------------------------------------------------------------------------------

void Editor::addKnobWithValueLabel_(KnobHolder& holder, juce::Component& parent,
                                    const juce::String& parameter, juce::Point<int> position,
                                    vj::box::KnobLaF& lookAndFeel, bool withLabel)
{
    vj::ProSlider::Options options;
    options.lookAndFeel = &lookAndFeel;
    options.restoreMousePositionAfterDrag = true;
    // Carers refer to their widgets, so they are dropped before the widgets are replaced. The new
    // knob gets its bounds before the label is placed, because the label position is derived from
    // it.
    holder.labelCarer.reset();
    holder.label.reset();
    holder.carer.reset();
    holder.knob = std::make_unique<Knob>(parameter, options);
    holder.knob->setBounds(lookAndFeel.getHitAreaAt(position));
    parent.addAndMakeVisible(*holder.knob);
    holder.carer = std::make_unique<vj::ParameterSliderCarer>(core, ref_(parameter), *holder.knob);
    holder.carer->refresh();

    if (!withLabel)
        return;
    holder.label = std::make_unique<juce::Label>();
    const auto anchor = lookAndFeel.getHitTestBoundsFor(*holder.knob);
    // These two knobs sit one above the other in the master section, so their labels sit directly
    // on the anchor. With the anchor's top at 40 their label starts at 22, and that of another
    // knob at 8.
    const bool onAnchor = parameter == "harmonics" || parameter == "lf_sens";
    juce::Rectangle<int> bounds(65, 18);
    bounds.setY(anchor.getY() - (onAnchor ? 0 : 14) - bounds.getHeight());
    bounds.setX(anchor.getCentreX() - bounds.getWidth() / 2);
    // Above a knob at the top of its panel the label would be cut off: it stays inside the panel.
    holder.label->setBounds(bounds.constrainedWithin(parent.getLocalBounds()));
    holder.label->setColour(juce::Label::backgroundColourId, juce::Colour(TavisPalette::controlFill));
    holder.label->setColour(juce::Label::textColourId, juce::Colour(TavisPalette::text));
    holder.label->setColour(juce::Label::outlineColourId, juce::Colour(TavisPalette::text));
    holder.label->setFont(EditorCatalog::fonts().getFont("Myriad Pro Regular", 17.0f));
    holder.label->setJustificationType(juce::Justification::centredRight);
    parent.addAndMakeVisible(*holder.label);
    holder.labelCarer = std::make_unique<vj::ParameterDisplayCarer>(core, ref_(parameter), *holder.label);
    // Set before the refresh, so that refreshing already follows this mode.
    holder.labelCarer->showOnlyWhileChanging(true);
    holder.labelCarer->refresh();
}

void Editor::addParameterSwitch_(SwitchHolder& holder, juce::Component& parent, const juce::String& parameter,
                                 juce::Point<int> position, vj::box::SwitchLaF& lookAndFeel)
{
    vj::RichTextButton::Options options;
    options.clickingTogglesState = true;
    options.lookAndFeel = &lookAndFeel;
    // The old carer goes before its button is replaced. The new one is created after the button is
    // in place and its refresh copies the current parameter value into it.
    holder.carer.reset();
    holder.button = std::make_unique<Switch>(parameter, options);
    holder.button->setBounds(lookAndFeel.getHitAreaAt(position));
    parent.addAndMakeVisible(*holder.button);
    holder.carer = std::make_unique<vj::ParameterSwitchCarer>(core, ref_(parameter), *holder.button);
    holder.carer->refresh();
}

void Editor::addParameterRadioButton_(SwitchHolder& holder, juce::Component& parent, int value,
                                      const juce::String& parameter, juce::Point<int> position,
                                      vj::box::SwitchLaF& lookAndFeel)
{
    vj::RichTextButton::Options options;
    options.clickingTogglesState = true;
    options.lookAndFeel = &lookAndFeel;
    // One id serves all groups: JUCE links radio buttons among the children of one parent, and the
    // meter-mode buttons of each strip and the revision buttons have different parents.
    options.radioGroupId = 1;
    holder.carer.reset();
    holder.button = std::make_unique<Switch>(parameter, options);
    holder.button->setBounds(lookAndFeel.getHitAreaAt(position));
    parent.addAndMakeVisible(*holder.button);
    // The value given to the carer is what sets this button apart, since all buttons of a group
    // are tied to the same parameter.
    holder.carer = std::make_unique<vj::ParameterRadioCarer>(core, ref_(parameter), value, *holder.button);
    holder.carer->refresh();
}

// Takes final bounds rather than a position, unlike the other switches. The carer made here ties
// the button to the solo parameter; when the button is visible is decided elsewhere, by the
// strip's visibility carer and mouse region.
void Editor::addSoloButton_(Strip& strip, juce::Rectangle<int> bounds)
{
    vj::RichTextButton::Options options;
    options.clickingTogglesState = true;
    options.lookAndFeel = &EditorCatalog::sharedLookAndFeels().soloSwitch;
    strip.soloCarer.reset();
    strip.soloButton = std::make_unique<vj::RichTextButton>(strip.soloParameterName(), options);
    strip.soloButton->setBounds(bounds);
    strip.component.addAndMakeVisible(*strip.soloButton);
    strip.soloCarer =
        std::make_unique<vj::ParameterSwitchCarer>(core, ref_(strip.soloParameterName()), *strip.soloButton);
    strip.soloCarer->refresh();
}

void Editor::addParameterSprite_(SpriteHolder& holder, juce::Component& parent, const juce::String& parameter,
                                 juce::Point<int> position, vj::box::Box& box)
{
    holder.carer.reset();
    holder.sprite = std::make_unique<vj::box::SpriteComponent>(box, EditorCatalog::kPreloadMode);
    holder.sprite->setTopLeftPosition(position);
    // Sprites let clicks through, so one that overlaps a button or knob does not block it.
    holder.sprite->setInterceptsMouseClicks(false, false);
    parent.addAndMakeVisible(*holder.sprite);
    // An empty name leaves the sprite without a carer, so whoever calls this must set its frame,
    // opacity or visibility. The holder's carer is then null, and setReversed() may be called only
    // on sprites with a parameter.
    if (parameter.isEmpty())
        return;
    holder.carer = std::make_unique<vj::ParameterSpriteCarer>(core, ref_(parameter), *holder.sprite);
    holder.carer->refresh();
}

// ---------------------------------------------------------------------------------------------------

void Editor::paintStripRole_(juce::Graphics& g, const Strip& strip) const
{
    // A small tag under the revision's name tells the two strips of a panel apart.
    const juce::Rectangle<float> tag(strip.panel == vuPanel ? 33.0f : 27.0f,
                                     strip.panel == vuPanel ? 86.0f : 66.0f, strip.side ? 30.0f : 24.0f,
                                     12.0f);
    g.setColour(juce::Colour(TavisPalette::accent));
    // Half a pixel of inset puts the one pixel outline on whole pixels. The tag is 30 wide for
    // SIDE and 24 for MID.
    g.drawRoundedRectangle(tag.reduced(0.5f), 2.0f, 1.0f);
    g.setFont(EditorCatalog::fonts().getFont("Myriad Pro Bold", 10.0f));
    g.drawText(strip.side ? "SIDE" : "MID", tag.translated(0.0f, 0.5f), juce::Justification::centred, false);
}

void Editor::updatePanelVisibility_()
{
    // Held to 0..2 because the value indexes the strips below; revision 2 with mid/side on reaches
    // index 5.
    const int revision = juce::jlimit(0, 2, (int)core.getParameterValue(ref_("revision")));
    const bool midSide = readBool_("mid_side_mode");
    // The MID and SIDE tags are drawn only in mid/side mode, so the strips need a repaint just
    // when that mode changes.
    if (showsStripRoles != midSide)
    {
        showsStripRoles = midSide;
        for (auto& strip : strips)
            strip.component.repaint();
    }

    for (int panel = 0; panel < 3; ++panel)
    {
        auto& mid = strips[(size_t)panel * 2];
        auto& side = strips[(size_t)panel * 2 + 1];
        // One strip of the chosen panel is shown, or two in mid/side mode. With revision 1 that is
        // strip 2, and strip 3 as well when mid/side is on.
        mid.component.setVisible(revision == panel);
        side.component.setVisible(revision == panel && midSide);
        mid.visibilityCarer->refresh();
        side.visibilityCarer->refresh();
        // Has to follow the two refreshes, which show the button of an active solo. Outside
        // mid/side mode both buttons are hidden even if a solo parameter is still on.
        if (!midSide)
        {
            mid.soloButton->setVisible(false);
            side.soloButton->setVisible(false);
        }
    }

    // The lowest visible strip: revision 1 with mid/side on gives index 3. Master goes directly
    // under it and the editor's height follows, so a switch of mode or panel resizes the window.
    const auto& shown = strips[(size_t)revision * 2 + (midSide ? 1 : 0)];
    master.component.setTopLeftPosition(master.component.getX(), shown.component.getBottom());
    setSize(getWidth(), master.component.getBottom());
}

// Solo can be reached only in mid/side mode. The region is matched by address to find its strip; a
// strip whose solo is on already shows its button and is passed over.
void Editor::mouseRegionEntered(vj::MouseRegion& region)
{
    if (!readBool_("mid_side_mode"))
        return;
    for (auto& strip : strips)
        if (&strip.mouseRegion == &region && !readBool_(strip.soloParameterName()))
            strip.soloButton->setVisible(true);
}

// Goes through all strips whatever region was left, since each button without an active solo is to
// be hidden. An active one stays visible so that it can be switched off.
void Editor::mouseRegionExited(vj::MouseRegion&)
{
    for (auto& strip : strips)
        if (!readBool_(strip.soloParameterName()))
            strip.soloButton->setVisible(false);
}

void Editor::tick(jaxo::Ticker&)
{
    updateMeters();
}

// Copies the latest meter values into the sprites on every tick, for all panels, so a panel that
// becomes visible has current readings. Without a Setup the sprites keep their last state.
void Editor::updateMeters()
{
    auto* setup = dynamic_cast<Setup*>(core.getSetup());
    if (setup == nullptr)
        return;
    MeterSnapshot snapshot{};
    setup->getMeterSnapshot(snapshot);

    using namespace MeterTables;
    for (int panel = 0; panel < 3; ++panel)
    {
        auto& mid = strips[(size_t)panel * 2];
        auto& side = strips[(size_t)panel * 2 + 1];
        if (panel == vuPanel)
        {
            for (auto* strip : {&mid, &side})
            {
                // The snapshot holds five values per strip, mid at 0 to 4 and side at 5 to 9:
                // gain, input, output, then the two LED levels. Side input is therefore
                // snapshot[6] and goes to meters[0].
                const size_t base = strip->side ? 5 : 0;
                showDb(*strip->meters[1].sprite, vuNeedle, (int)std::size(vuNeedle), 256, snapshot[base + 2]);
                showDb(*strip->meters[0].sprite, vuNeedle, (int)std::size(vuNeedle), 256, snapshot[base + 1]);
                showDb(*strip->meters[2].sprite, vuNeedle, (int)std::size(vuNeedle), 256, snapshot[base + 0]);
            }
        }
        else
        {
            for (auto* strip : {&mid, &side})
            {
                const size_t base = strip->side ? 5 : 0;
                showDb(*strip->meters[1].sprite, stripMeter, (int)std::size(stripMeter), 256,
                       snapshot[base + 2]);
                showDb(*strip->meters[0].sprite, stripMeter, (int)std::size(stripMeter), 256,
                       snapshot[base + 1]);
                showDb(*strip->meters[2].sprite, ledMeter, (int)std::size(ledMeter), 156, snapshot[base + 0]);
            }
        }
        for (auto* strip : {&mid, &side})
        {
            const size_t base = strip->side ? 5 : 0;
            // Only the upper LED pair changes; for the side strip its opacities come from
            // snapshot[8] and snapshot[9]. ledAlpha() keeps values that are not finite from
            // reaching setAlpha().
            strip->gainLeds[3].sprite->setAlpha(ledAlpha(snapshot[base + 4]));
            strip->gainLeds[2].sprite->setAlpha(ledAlpha(snapshot[base + 3]));
        }
    }
}

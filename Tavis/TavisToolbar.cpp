/*
 * Builds the toolbar and connects its controls by two routes. Power, A/B and undo/redo are tied to
 * the core by carer objects, while the preset buttons arrive in buttonClicked and go on to
 * presetActions, the preset menu or the banks panel. In the other direction, presetDisplayListener
 * brings core changes to the preset name and the dirty indicator. Menus are built afresh at each
 * opening and run asynchronously, so their actions are bound to the toolbar's lifetime. The layout
 * chains each control to its neighbour's edge, which makes the order of the setBounds calls
 * matter.
 */
#include "Tavis/TavisToolbar.h"

#include "Tavis/TavisAlertWindowLookAndFeel.h"
#include "Tavis/TavisBanksAndPresetsPanel.h"
#include "Tavis/TavisFonts.h"
#include "Tavis/TavisPalette.h"
#include "Tavis/TavisPopupMenuLookAndFeel.h"
#include "Tavis/TavisResources.h"
#include "jaxo/LayoutOperations.h"
#include "vj/core/PluginResources.h"
#include "vj/gui/ClipboardText.h"
#include "vj/gui/UserDialogs.h"
#include "vj/gui/WhileAlive.h"

namespace
{
// The square in which the icon coordinates below are given; the look and feel receives it with
// each icon, so paths need not fill it.
const juce::Rectangle<float> kDesignBox(0.0f, 0.0f, 60.0f, 60.0f);
constexpr int kRadioGroup = 2563;
constexpr float kTextRatio = 0.6666667f;

// An open line of three points whose middle one is the tip: (35, 12), (22, 30), (35, 48) points to
// the left.
juce::Path chevron(float x1, float y1, float x2, float y2, float x3, float y3)
{
    juce::Path p;
    p.startNewSubPath(x1, y1);
    p.lineTo(x2, y2);
    p.lineTo(x3, y3);
    return p;
}

/** An arc around (30, 30) of radius 16 with a small closed arrow head at its end. */
juce::Path arcWithArrow(float from, float to)
{
    juce::Path p;
    // Angles are in radians, clockwise from the top, and the arc runs anticlockwise when from is
    // greater than to. Undo goes from pi to -pi/2, three quarters of a turn from the bottom over
    // the right and the top to (14, 30) at the left.
    p.addCentredArc(30.0f, 30.0f, 16.0f, 16.0f, 0.0f, from, to, true);
    // Taken before the head is begun, because a new sub-path moves the current position. For an
    // end at (14, 30) the head is the triangle (10, 30), (14, 34), (18, 30), which points down,
    // the way undo's arc is travelling there.
    const auto end = p.getCurrentPosition();
    p.startNewSubPath(end.x - 4.0f, end.y);
    p.lineTo(end.x, end.y + 4.0f);
    p.lineTo(end.x + 4.0f, end.y);
    p.closeSubPath();
    return p;
}

void giveIcon(TavisButtonLookAndFeel& lookAndFeel, const juce::Path& icon,
              int placement = juce::RectanglePlacement::centred)
{
    lookAndFeel.setIcon(icon, juce::PathStrokeType(3.5f), kDesignBox, placement);
}

juce::PopupMenu::Options menuOptions(juce::Component& target)
{
    return juce::PopupMenu::Options().withTargetComponent(&target);
}
} // namespace

TavisToolbar::TavisToolbar(TavisEditor& e)
    : editor(e), core(e.getTavisCore()), presetButtonWidth(e.getOptions().presetButtonWidth),
      manualFile(e.getOptions().manualFile)
{
    const auto& options = editor.getOptions();
    menuButton.setName("burger menu");
    // A promise that paint keeps by filling the whole area, which spares drawing what lies behind.
    setOpaque(true);

    juce::Path power;
    power.startNewSubPath(30.0f, 30.0f);
    power.lineTo(30.0f, 5.0f);
    // The arc runs from 30 to 330 degrees, leaving a gap of 60 degrees at the top for the vertical
    // stroke.
    power.addCentredArc(30.0f, 30.0f, 20.0f, 20.0f, 0.0f, 0.5235988f, 5.759587f, true);
    giveIcon(powerLookAndFeel, power);
    powerSwitch.setName("powerSwitch");
    powerSwitch.setLookAndFeel(&powerLookAndFeel);
    powerSwitch.setClickingTogglesState(true);
    addAndMakeVisible(powerSwitch);
    powerCarer = std::make_unique<vj::ParameterSwitchCarer>(core, vj::ParameterRef(0, "power"), powerSwitch);
    powerCarer->refresh();

    presetManager = vj::PluginResources::getInstance()->getPresetManager();
    // An empty preset manager gets one bank, so that presets have a place to go. This comes before
    // presetActions starts to work with the manager.
    if (presetManager->getNumBanks() == 0)
        presetManager->insertBank(0, "Presets", {});
    presetActions = std::make_unique<TavisPresetActions>(core, *presetManager, options.useBanks);
    presetActions->setDialogParent(&editor, &TavisAlertWindowLookAndFeel::getSharedInstance());

    giveIcon(previousLookAndFeel, chevron(35, 12, 22, 30, 35, 48));
    giveIcon(nextLookAndFeel, chevron(25, 12, 38, 30, 25, 48));
    // The preset button is wide, so its arrow sits at the right end and leaves the rest of the
    // width to the preset name.
    giveIcon(presetMenuLookAndFeel, chevron(19, 20, 30, 40, 41, 20),
             juce::RectanglePlacement::xRight | juce::RectanglePlacement::yMid);
    saveLookAndFeel.setTextHeightRatio(kTextRatio);

    // One row of button data, holding references to members; the rows live just as long as the
    // loops that read them.
    struct Setting
    {
        juce::TextButton& button;
        const char* id;
        const char* text;
        TavisButtonLookAndFeel& lookAndFeel;
    };
    for (const auto& s : {Setting{previousButton, "loadPreviousPresetButton", "", previousLookAndFeel},
                          Setting{nextButton, "loadNextPresetButton", "", nextLookAndFeel},
                          Setting{presetMenuButton, "openMenuButton", "", presetMenuLookAndFeel},
                          Setting{saveButton, "saveButton", "SAVE", saveLookAndFeel},
                          Setting{saveAsButton, "saveAsButton", "SAVE AS", saveLookAndFeel}})
    {
        s.button.setName(s.id);
        s.button.setButtonText(s.text);
        s.button.setLookAndFeel(&s.lookAndFeel);
        s.button.addListener(this);
        // SAVE AS is set up in either case but becomes a visible child only without banks. resized
        // reads that visibility to choose between one save button and two.
        if (&s.button != &saveAsButton || !options.useBanks)
            addAndMakeVisible(s.button);
    }

    presetName.setName("presetName");
    presetName.setBorderSize({});
    presetName.setJustificationType(juce::Justification::centredLeft);
    presetName.setEditable(false);
    // The label lies on top of the preset menu button, so it has to let clicks through for the
    // button to work across its full width.
    presetName.setInterceptsMouseClicks(false, false);
    presetName.setColour(juce::Label::textColourId, juce::Colour(TavisPalette::text));
    presetName.setColour(juce::Label::backgroundColourId, juce::Colour(0x00000000));
    presetName.setFont(juce::Font(TavisFonts::getTypeface("Myriad Pro Regular")));
    addAndMakeVisible(presetName);

    dirtyIndicator.setJustification(juce::Justification::centred);
    dirtyIndicator.setColour(vj::PresetDirtyIndicator::indicatorColourId, juce::Colour(TavisPalette::text));
    dirtyIndicator.setInterceptsMouseClicks(false, false);
    // Added hidden; updatePresetDisplay_ shows it while the state is dirty.
    addChildComponent(dirtyIndicator);

    // Loading, a new source preset and a change of the dirty flag all end in the same full
    // refresh, so name and indicator cannot drift apart. The listener reports later changes, hence
    // the direct call after it for the first display.
    presetDisplayListener.onStateLoaded = [this](vj::PluginCore&, int) { updatePresetDisplay_(); };
    presetDisplayListener.onSourcePresetChanged = [this](vj::PluginCore&) { updatePresetDisplay_(); };
    presetDisplayListener.onStateDirtyChanged = [this](vj::PluginCore&) { updatePresetDisplay_(); };
    core.addListener(&presetDisplayListener);
    updatePresetDisplay_();

    abLookAndFeel.setTextHeightRatio(kTextRatio);
    giveIcon(abCopyLookAndFeel, chevron(25, 12, 38, 30, 25, 48));
    giveIcon(baCopyLookAndFeel, chevron(35, 12, 22, 30, 35, 48));
    for (const auto& s :
         {Setting{aButton, "aButton", "A", abLookAndFeel}, Setting{bButton, "bButton", "B", abLookAndFeel},
          Setting{abCopyButton, "abCopyButton", "", abCopyLookAndFeel},
          Setting{baCopyButton, "baCopyButton", "", baCopyLookAndFeel}})
    {
        s.button.setName(s.id);
        s.button.setButtonText(s.text);
        s.button.setLookAndFeel(&s.lookAndFeel);
        addAndMakeVisible(s.button);
    }
    for (auto* radio : {&aButton, &bButton})
    {
        radio->setClickingTogglesState(true);
        // Sharing a group makes A and B exclude each other. No notification is sent, as joining
        // the group is not a choice by the user.
        radio->setRadioGroupId(kRadioGroup, juce::dontSendNotification);
    }
    // The carer works on pointers to the toolbar's own buttons, so it is made once they are fully
    // set up. The call that follows brings them in line with the current slot.
    abCarer = std::make_unique<TavisABWidgetsCarer>(
        TavisABWidgetsCarer::Widgets{&core, &aButton, &bButton, &abCopyButton, &baCopyButton});
    abCarer->abSlotChanged();

    giveIcon(undoLookAndFeel,
             arcWithArrow(juce::MathConstants<float>::pi, -juce::MathConstants<float>::halfPi));
    giveIcon(redoLookAndFeel,
             arcWithArrow(-juce::MathConstants<float>::pi, juce::MathConstants<float>::halfPi));
    undoButton.setName("undoButton");
    redoButton.setName("redoButton");
    undoButton.setLookAndFeel(&undoLookAndFeel);
    redoButton.setLookAndFeel(&redoLookAndFeel);
    addAndMakeVisible(undoButton);
    addAndMakeVisible(redoButton);
    // The last argument is what tells the two carers apart: 1 goes with the undo button and 0 with
    // redo.
    undoCarer = std::make_unique<vj::UndoRedoButtonCarer>(core, undoButton, 1);
    redoCarer = std::make_unique<vj::UndoRedoButtonCarer>(core, redoButton, 0);
    undoCarer->refresh();
    redoCarer->refresh();

    juce::Path burger;
    for (float y : {15.0f, 30.0f, 45.0f})
    {
        burger.startNewSubPath(12.0f, y);
        burger.lineTo(48.0f, y);
    }
    giveIcon(menuLookAndFeel, burger);
    menuButton.setButtonText({});
    menuButton.setLookAndFeel(&menuLookAndFeel);
    // This button uses onClick, unlike the preset buttons, and so does not pass through
    // buttonClicked.
    menuButton.onClick = [this] { popupBurgerMenu_(); };
    addAndMakeVisible(menuButton);
}

TavisToolbar::~TavisToolbar()
{
    // The listener's callbacks use the label and the indicator, so the core has to let go of it
    // before they are destroyed.
    core.removeListener(&presetDisplayListener);
    overlay.removeMouseListener(&overlayMouseListener);
    // The panel is a child of the overlay and is taken down while its parent still exists.
    banksAndPresetsPanel.reset();
    // A look and feel must not be destroyed while a component still refers to it. Clearing the
    // buttons here makes the order in which the members are destroyed irrelevant.
    for (auto* button :
         {&powerSwitch, &previousButton, &nextButton, &presetMenuButton, &saveButton, &saveAsButton, &aButton,
          &bButton, &abCopyButton, &baCopyButton, &undoButton, &redoButton, &menuButton})
        button->setLookAndFeel(nullptr);
}

void TavisToolbar::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(TavisPalette::background));
}

void TavisToolbar::resized()
{
    const int h = getHeight();
    // The margin is an eighth of the height and the controls fill what remains: a height of 40
    // gives m = 5 and s = 30, and 45 gives m = 5 and s = 35.
    const int m = h / 8;
    const int s = h - 2 * m;
    const auto right = [](const juce::Component& c) { return c.getRight(); };

    menuButton.setSize(s, s);
    // Placed first and from the right edge, because undo and redo may be measured from it further
    // down.
    menuButton.setTopLeftPosition(getWidth() - m - s, m);

    powerSwitch.setBounds(m, m, s, s);
    // At a height of 40 the power switch covers 5 to 35, this button starts at 40, the next at 71
    // and the preset button at 102: a margin between groups, one pixel within a group.
    previousButton.setBounds(right(powerSwitch) + m, m, s, s);
    nextButton.setBounds(right(previousButton) + 1, m, s, s);
    presetMenuButton.setBounds(right(nextButton) + 1, m, presetButtonWidth, s);

    const int saveX = right(presetMenuButton) + 1;
    if (saveAsButton.isVisible())
    {
        saveButton.setBounds(saveX, m, 75, s / 2);
        // Measured up from the bottom, so that both buttons end flush with the row. With s = 35
        // each is 17 high and the odd pixel falls between them.
        saveAsButton.setBounds(saveX, m + s - s / 2, 75, s / 2);
    }
    else
    {
        saveButton.setBounds(saveX, m, 75, s);
    }

    // The indicator and the name lie on top of the preset button, so their positions follow from
    // its bounds.
    dirtyIndicator.setBounds(presetMenuButton.getX() + m, presetMenuButton.getY(), juce::jmax(0, s / 3),
                             presetMenuButton.getHeight());
    const int nameX = right(dirtyIndicator) + m;
    // Leaves a square of side s free at the right for the arrow. For a button from 102 to 302 and
    // s = 30 the indicator ends at 117, the name starts at 122 and is 302 - 122 - 30 = 150 wide. A
    // button too narrow for this gives a width of zero.
    presetName.setBounds(nameX, presetMenuButton.getY(),
                         juce::jmax(0, juce::jmax(0, right(presetMenuButton) - nameX) - s),
                         presetMenuButton.getHeight());
    // The typeface's ascent is a fraction of the font height, so dividing by it makes the ascent
    // fill 70 percent of the label. A label 30 high with an ascent of 0.75 gets a font height of
    // 28. The test also keeps a zero ascent out of the division.
    if (auto typeface = presetName.getFont().getTypefacePtr();
        typeface != nullptr && typeface->getAscent() > 0.0f)
        presetName.setFont(
            presetName.getFont().withHeight(0.7f * (float)presetName.getHeight() / typeface->getAscent()));

    aButton.setBounds(right(saveButton) + m, m, s, s);
    abCopyButton.setBounds(right(aButton) + 1, m, s, s);
    // Both copy buttons take the same place between A and B.
    baCopyButton.setBounds(abCopyButton.getBounds());
    bButton.setBounds(right(abCopyButton) + 1, m, s, s);

    if (editor.getOptions().undoRedoAtRight)
    {
        // From the right the order is reversed: redo has to be placed before undo, which takes its
        // position from it. In the other branch undo leads.
        redoButton.setBounds(menuButton.getX() - m - s, m, s, s);
        undoButton.setBounds(redoButton.getX() - 1 - s, m, s, s);
    }
    else
    {
        undoButton.setBounds(right(bButton) + m, m, s, s);
        redoButton.setBounds(right(undoButton) + 1, m, s, s);
    }
}

void TavisToolbar::buttonClicked(juce::Button* button)
{
    // The sender is recognised by its address. With banks the preset button opens the panel,
    // without them a plain menu.
    if (button == &presetMenuButton)
    {
        if (editor.getOptions().useBanks)
            showBanksAndPresetsPanel_();
        else
            showPresetMenu_();
    }
    else if (button == &saveAsButton)
        presetActions->savePresetAs();
    else if (button == &saveButton)
        presetActions->savePreset();
    else if (button == &nextButton)
        presetActions->loadAdjacentPreset(true);
    else if (button == &previousButton)
        presetActions->loadAdjacentPreset(false);
}

void TavisToolbar::updatePresetDisplay_()
{
    const auto* setup = core.getSetup();
    // Without a setup the last text and indicator stay as they are.
    if (setup == nullptr)
        return;
    auto text = setup->getSourcePresetName();
    // The bank is put in front when banks are in use and the preset has one, as in "Bank -
    // Preset"; otherwise the preset's name stands alone.
    if (editor.getOptions().useBanks && setup->getSourceBankName().isNotEmpty())
        text = setup->getSourceBankName() + " - " + text;
    presetName.setText(text, juce::dontSendNotification);
    dirtyIndicator.setVisible(core.isStateDirty());
}

void TavisToolbar::showPresetMenu_()
{
    // The Alt key is read at the moment of opening and fixed for this menu, as it is for the
    // burger menu.
    auto menu = presetActions->createPresetMenu(juce::ModifierKeys::getCurrentModifiers().isAltDown());
    menu.setLookAndFeel(&TavisPopupMenuLookAndFeel::getSharedInstance());
    menu.showMenuAsync(menuOptions(presetMenuButton));
}

void TavisToolbar::showBanksAndPresetsPanel_()
{
    // The panel and its overlay are wired up on first use and reused afterwards, so the listeners
    // are added once.
    if (banksAndPresetsPanel == nullptr)
    {
        overlay.setName("banksAndPresetsOverlay");
        editor.addChildComponent(overlay);
        banksAndPresetsPanel = std::make_unique<BanksAndPresetsPanel>(core);
        auto& component = banksAndPresetsPanel->getPresetManagerComponent();
        // Hiding the overlay takes the panel with it, since the panel is its child.
        component.onPresetLoaded = [this](int, int) { overlay.setVisible(false); };
        component.onPresetStored = [this](int, int) { overlay.setVisible(false); };
        overlay.addAndMakeVisible(*banksAndPresetsPanel);
        overlay.setInterceptsMouseClicks(true, true);
        // A press outside closes the panel at once, but the overlay stays until the release, so
        // that the whole click ends on it and does not reach a control underneath.
        overlayMouseListener.onMouseDown = [this](const juce::MouseEvent&)
        { banksAndPresetsPanel->setVisible(false); };
        overlayMouseListener.onMouseUp = [this](const juce::MouseEvent&) { overlay.setVisible(false); };
        // The false leaves out events from nested children, so clicks inside the panel do not
        // close it.
        overlay.addMouseListener(&overlayMouseListener, false);
    }

    // Set at each opening, because the editor may have been resized since the last one.
    overlay.setBounds(editor.getLocalBounds());
    overlay.setVisible(true);
    overlay.toFront(true);
    // A click on the overlay hides the panel itself, so showing the overlay again is not enough.
    banksAndPresetsPanel->setVisible(true);
    // Converts the lower left corner of the preset button into overlay coordinates, so that the
    // panel drops down from the button. The overlay needs its bounds before this.
    banksAndPresetsPanel->setTopLeftPosition(
        overlay.getLocalPoint(&presetMenuButton, presetMenuButton.getLocalBounds().getBottomLeft()));
    banksAndPresetsPanel->getPresetManagerComponent().selectSourcePreset();
}

void TavisToolbar::popupBurgerMenu_()
{
    auto menu = createBurgerMenu(juce::ModifierKeys::getCurrentModifiers().isAltDown());
    menu.setLookAndFeel(&TavisPopupMenuLookAndFeel::getSharedInstance());
    menu.showMenuAsync(menuOptions(menuButton));
}

// Ticks, enabled items and the clipboard text describe the moment of the call, so a menu is meant
// to be shown right after it is made. Actions look up again what may have changed by the time an
// item is chosen.
juce::PopupMenu TavisToolbar::createBurgerMenu(bool altHeld)
{
    auto guarded = [this](auto action) { return vj::whileAlive(this, std::move(action)); };
    juce::PopupMenu menu;

    menu.addItem(
        juce::PopupMenu::Item("Ver. " + core.getVersionText(altHeld))
            .setAction(guarded(
                [](TavisToolbar& t)
                {
                    juce::SystemClipboard::copyTextToClipboard("Tavi Vantor " + t.core.getVersionText(true));
                    vj::UserDialogs::tell("Copied to the clipboard",
                                          "Version information has been copied to the clipboard", &t.editor,
                                          &TavisAlertWindowLookAndFeel::getSharedInstance());
                })));

    // A default File stands for a product without a manual, and the item is left out. Whether the
    // file is there is checked when the item is chosen.
    if (manualFile != juce::File())
        menu.addItem(juce::PopupMenu::Item("Manual").setAction(guarded(
            [](TavisToolbar& t)
            {
                if (t.manualFile.existsAsFile())
                    t.manualFile.startAsProcess();
            })));

    if (auto* preferences = editor.getPreferencesWindow())
        menu.addItem(juce::PopupMenu::Item("Preferences")
                         .setTicked(preferences->isVisible())
                         .setAction(guarded(
                             [](TavisToolbar& t)
                             {
                                 // Fetched again instead of captured, since the action runs later
                                 // than the test that added the item.
                                 if (auto* window = t.editor.getPreferencesWindow())
                                 {
                                     window->setVisible(!window->isVisible());
                                     window->toFront(false);
                                 }
                             })));

    if (altHeld)
    {
        menu.addItem(juce::PopupMenu::Item("Reveal user data files")
                         .setAction(guarded(
                             [](TavisToolbar&)
                             { vj::PluginResources::getInstance()->getUserDataFolder().revealToUser(); })));
        menu.addItem(juce::PopupMenu::Item("Reveal plug-in folder")
                         .setAction(guarded(
                             [](TavisToolbar&)
                             {
                                 juce::File::getSpecialLocation(juce::File::currentApplicationFile)
                                     .getParentDirectory()
                                     .revealToUser();
                             })));
    }

    auto* preferences = vj::PluginResources::getInstance()->getPreferences();
    // With the notes hidden, or without preferences, the item is disabled, because a new note
    // would not be seen.
    const bool scribblesShown =
        preferences != nullptr && static_cast<bool>(preferences->getValue(TavisResources::kShowScribbles));
    menu.addItem(juce::PopupMenu::Item("Add Scribble")
                     .setEnabled(scribblesShown)
                     .setAction(guarded(
                         [](TavisToolbar& t)
                         {
                             // The note's centre goes to the middle of the content area as it is
                             // when the item is chosen: an area at (0, 40) of 800 x 600 gives
                             // (400, 340). The height of 29.5 equals "Normal" in the note's own
                             // size menu.
                             const auto area = t.editor.getContentArea();
                             t.core.addScribble(
                                 "New scribble",
                                 {area.getX() + area.getWidth() / 2, area.getY() + area.getHeight() / 2},
                                 29.5f);
                         })));
    menu.addSeparator();

    menu.addItem(juce::PopupMenu::Item("Copy current state")
                     .setAction(guarded([](TavisToolbar& t) { t.presetActions->copyCurrentState(); })));

    // The clipboard is read now, so that what is pasted is what it held when the menu opened, but
    // parsed only when the paste is chosen: it may hold any amount of anything. A clipboard that
    // could not be read is said so rather than replaced by an older text.
    const auto clipboardText = vj::ClipboardText::read();
    // An unreadable clipboard leaves the item enabled so that choosing it can show the message; a
    // clipboard that was read and is empty disables it.
    auto paste = juce::PopupMenu::Item("Paste current state")
                     .setEnabled(!clipboardText || clipboardText->isNotEmpty());
    if (paste.isEnabled)
        paste.setAction(guarded(
            [clipboardText](TavisToolbar& t)
            {
                auto fail = [&t](const juce::String& message)
                {
                    vj::UserDialogs::tell("Paste error", message, &t.editor,
                                          &TavisAlertWindowLookAndFeel::getSharedInstance());
                };
                // The unreadable case is tested first, since parsing dereferences the text. A text
                // that yields no state for this product changes nothing and ends in a message.
                if (!clipboardText)
                    fail("The clipboard could not be read");
                else if (const auto state = TavisPresetActions::parseStateForThisProduct(*clipboardText))
                    t.presetActions->pasteState(*state);
                else
                    fail("The clipboard does not hold a state of this plug-in");
            }));
    menu.addItem(std::move(paste));

    if (editor.getOptions().allowImportExport)
    {
        menu.addSeparator();
        juce::PopupMenu exports;
        exports.addItem(
            juce::PopupMenu::Item("Current state")
                .setAction(guarded([](TavisToolbar& t) { t.presetActions->exportCurrentState(); })));
        exports.addItem(
            juce::PopupMenu::Item("All presets")
                .setAction(guarded([](TavisToolbar& t) { t.presetActions->exportAllPresets(); })));
        menu.addSubMenu("Export...", exports);
        menu.addItem(juce::PopupMenu::Item("Import preset(s)")
                         .setAction(guarded([](TavisToolbar& t) { t.presetActions->importPresets(); })));
    }
    return menu;
}

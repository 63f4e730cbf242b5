/*
 * Restyles the framework's preset browser and puts it into a framed panel. The base class creates
 * the lists and buttons; the constructor here changes their look, layoutChildren places them, and
 * the row painters adjust the font and height before they hand over to the base class. The
 * look-and-feel objects belong to the derived class while the widgets belong to its base, so the
 * destructor has to part them. The panel adds the border and the component from which dialogs take
 * their look.
 */
#include "Tavis/TavisBanksAndPresetsPanel.h"

#include "Tavis/TavisAlertWindowLookAndFeel.h"
#include "Tavis/TavisCore.h"
#include "Tavis/TavisFonts.h"
#include "Tavis/TavisPalette.h"
#include "Tavis/TavisPopupMenuLookAndFeel.h"
#include "vj/core/PluginResources.h"
#include "vj/gui/box/StuffRepository.h"
#include "vj/presets/browser/BankListBox.h"
#include "vj/presets/browser/PresetListBox.h"

namespace
{
constexpr int kRowHeight = 24;

// Resources, repository or drawable may be missing; the button then keeps its present images and
// gets just the indent. DrawableButton makes its own copy of the drawable.
void giveTrashIcon(juce::DrawableButton& button)
{
    auto* resources = vj::PluginResources::getInstance();
    auto* repository = resources != nullptr ? resources->getStuffRepository() : nullptr;
    if (auto* trash = repository != nullptr ? repository->getDrawable("/vector/trash") : nullptr)
        button.setImages(trash);
    button.setEdgeIndent(5);
}
} // namespace

TavisToolbar::PresetManagerComponent::PresetManagerComponent(vj::PluginCore& c)
    : vj::PluginPresetManagerComponent("PresetManagerComponent", c),
      rowFont(TavisFonts::getFont("Myriad Pro Regular", 18.0f))
{
    // On the buttons, 24 high, this gives a text ascent of 14 pixels (24 x 0.5833333).
    buttonLookAndFeel.setTextHeightRatio(0.5833333f);
    scrollBarLookAndFeel.thumbMargins = juce::BorderSize<int>(1);
    // Both overlays are white with a low alpha: 0x1a is about 10 percent and 0x33 is 20 percent,
    // so a pressed thumb looks brighter than a hovered one.
    scrollBarLookAndFeel.setColour(jaxo::FlatScrollBarLookAndFeel::thumbHoverOverlayColourId,
                                   juce::Colour(0x1affffff));
    scrollBarLookAndFeel.setColour(jaxo::FlatScrollBarLookAndFeel::thumbPressedOverlayColourId,
                                   juce::Colour(0x33ffffff));
    scrollBarLookAndFeel.setColour(juce::ScrollBar::thumbColourId, juce::Colour(TavisPalette::controlFill));

    const std::pair<int, juce::uint32> colours[] = {{dropIndicatorColourId, TavisPalette::accent},
                                                    {rowBackgroundColourId, TavisPalette::controlFill},
                                                    {selectedRowBackgroundColourId, TavisPalette::accent},
                                                    {rowTextColourId, TavisPalette::text},
                                                    {selectedRowTextColourId, TavisPalette::accentText},
                                                    {rowNumberColourId, TavisPalette::text},
                                                    {selectedRowNumberColourId, TavisPalette::accentText}};
    for (const auto& [id, argb] : colours)
        setColour(id, juce::Colour(argb));
    popupMenuLookAndFeel = &TavisPopupMenuLookAndFeel::getSharedInstance();

    for (auto* label : {&banksLabel, &presetsLabel})
    {
        label->setFont(TavisFonts::getFont("Myriad Pro Semibold", 18.0f));
        label->setColour(juce::Label::textColourId, juce::Colour(TavisPalette::text));
        addAndMakeVisible(*label);
    }

    setShowPresetFlags();
    // These children come from the base class and are hidden here rather than removed;
    // layoutChildren gives them no place either.
    loadedPresetLabel->setBounds(0, 0, 0, 0);
    loadedPresetLabel->setVisible(false);
    presetDirtyIndicator->setBounds(0, 0, 0, 0);
    presetDirtyIndicator->setVisible(false);

    // The casts give both entries one type, which the braced list needs; they compile because the
    // headers of both list classes are included.
    for (juce::ListBox* list :
         {static_cast<juce::ListBox*>(bankListBox), static_cast<juce::ListBox*>(presetListBox)})
    {
        list->setRowHeight(kRowHeight);
        list->setColour(juce::ListBox::backgroundColourId, juce::Colour(0xff000000));
        list->getVerticalScrollBar().setLookAndFeel(&scrollBarLookAndFeel);
        list->getHorizontalScrollBar().setLookAndFeel(&scrollBarLookAndFeel);
        list->getViewport()->setScrollBarThickness(8);
    }

    bankAddButton->setButtonText("ADD");
    // A button added to this list also belongs in the destructor's list, which takes the
    // look-and-feel away again.
    for (juce::Button* button : std::initializer_list<juce::Button*>{
             bankAddButton, bankRemoveButton, presetLoadButton, presetSaveButton, presetClearButton})
        button->setLookAndFeel(&buttonLookAndFeel);
    giveTrashIcon(*bankRemoveButton);
    giveTrashIcon(*presetClearButton);
}

TavisToolbar::PresetManagerComponent::~PresetManagerComponent()
{
    // The look-and-feel members are destroyed before the base class part that still refers to
    // these widgets. Clearing the pointers first keeps scroll bars and buttons from using
    // destroyed objects. The pop-up menu look is a shared instance and needs no such step.
    for (juce::ListBox* list :
         {static_cast<juce::ListBox*>(bankListBox), static_cast<juce::ListBox*>(presetListBox)})
    {
        list->getVerticalScrollBar().setLookAndFeel(nullptr);
        list->getHorizontalScrollBar().setLookAndFeel(nullptr);
    }
    for (juce::Button* button : std::initializer_list<juce::Button*>{
             bankAddButton, bankRemoveButton, presetLoadButton, presetSaveButton, presetClearButton})
        button->setLookAndFeel(nullptr);
}

// Two columns with a 5 pixel gap between them. At 498 x 398, m is 249: the bank column is 244 wide
// and the preset column 249. The labels take 24 pixels, the lists 349 (398 - 49), and after a 1
// pixel gap the buttons start at 374.
void TavisToolbar::PresetManagerComponent::layoutChildren()
{
    const int w = getWidth();
    const int h = getHeight();
    const int m = w / 2;
    banksLabel.setBounds(0, 0, m - 5, 24);
    presetsLabel.setBounds(m, 0, w - m, 24);
    bankListBox->setBounds(0, 24, m - 5, h - 49);
    presetListBox->setBounds(m, 24, w - m, h - 49);

    // The row is cut from the right: of 244 pixels the trash button takes 24 and the gap 1, which
    // leaves 219 for ADD. The jmin calls keep a narrow row from being cut by more than it has.
    juce::Rectangle<int> left(0, h - 24, m - 5, 24);
    bankRemoveButton->setBounds(left.removeFromRight(juce::jmin(24, left.getWidth())));
    left.removeFromRight(juce::jmin(1, left.getWidth()));
    bankAddButton->setBounds(left);

    juce::Rectangle<int> right(m, h - 24, w - m, 24);
    presetClearButton->setBounds(right.removeFromRight(juce::jmin(24, right.getWidth())));
    right.removeFromRight(juce::jmin(1, right.getWidth()));
    // Half of what remains after the gap between the two buttons: from 224 pixels save gets (224 -
    // 1) / 2 = 111, then 1 is the gap and load gets 112. With no width left the integer division
    // gives 0, not a negative width.
    presetSaveButton->setBounds(
        right.removeFromRight(juce::jmin((right.getWidth() - 1) / 2, right.getWidth())));
    right.removeFromRight(juce::jmin(1, right.getWidth()));
    presetLoadButton->setBounds(right);
}

void TavisToolbar::PresetManagerComponent::paintBankRow(juce::Graphics& g, int bank, int width, int height,
                                                        bool selected, bool enabled, int row)
{
    g.setFont(rowFont);
    // The base class paints one pixel less than the row height, which leaves a line of the list's
    // black background between rows.
    vj::PluginPresetManagerComponent::paintBankRow(g, bank, width, height - 1, selected, enabled, row);
}

void TavisToolbar::PresetManagerComponent::paintPresetRow(juce::Graphics& g, int bank, int preset, int width,
                                                          int height, bool selected, bool enabled)
{
    g.setFont(rowFont);
    vj::PluginPresetManagerComponent::paintPresetRow(g, bank, preset, width, height - 1, selected, enabled);
}

juce::String TavisToolbar::PresetManagerComponent::admissiblePresetName(const juce::String& name) const
{
    // Uses the core's own rule, so a name is treated alike here and wherever else the core's
    // function is applied.
    return TavisCore::admissiblePresetName(name);
}

TavisToolbar::BanksAndPresetsPanel::BanksAndPresetsPanel(vj::PluginCore& core) : component(core)
{
    // An opaque component must cover its whole area, which the fillAll in paint does.
    setOpaque(true);
    // The anchor is added without being made visible; it lends its look-and-feel to dialogs
    // through dialogParent. It is declared before the browser and so destroyed after it, which
    // keeps that pointer valid for the browser's lifetime.
    anchor.setLookAndFeel(&TavisAlertWindowLookAndFeel::getSharedInstance());
    addChildComponent(anchor);
    component.dialogParent = &anchor;
    addAndMakeVisible(component);
    // Comes last because it triggers resized, which places the children added above.
    setSize(500, 400);
}

void TavisToolbar::BanksAndPresetsPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff000000));
}

void TavisToolbar::BanksAndPresetsPanel::resized()
{
    // The 500 x 400 panel gives the browser 498 x 398 at (1, 1); jmax keeps a tiny panel from
    // producing a negative size.
    const auto inner = getLocalBounds().reduced(1);
    component.setBounds(inner.withSize(juce::jmax(0, getWidth() - 2), juce::jmax(0, getHeight() - 2)));
    anchor.setBounds(component.getBounds());
}

/*
 * Connects editor content to its core, the stored zoom preference and the scribble layer. The
 * constructor sets up the zoom callback before creating the layer, and startUpCompleted later has
 * the layer build its notes. A zoom value goes from the preferences through scaleForPercent into
 * the component's transform. The nested preferences window borrows the family's shared window
 * style.
 */
#include "Tavis/TavisEditor.h"

#include "Tavis/TavisDocumentWindowLookAndFeel.h"
#include "Tavis/TavisPalette.h"
#include "Tavis/TavisResources.h"
#include "Tavis/TavisScribbleLayer.h"

// Like the other option methods, this changes a copy and returns it, so calls can be chained and
// the original stays as it was.
TavisEditor::Options TavisEditor::Options::withPresetButtonWidth(int width) const
{
    auto copy = *this;
    copy.presetButtonWidth = width;
    return copy;
}

TavisEditor::Options TavisEditor::Options::withManualFile(const juce::File& file) const
{
    auto copy = *this;
    copy.manualFile = file;
    return copy;
}

TavisEditor::Options TavisEditor::Options::withUseBanks(bool shouldUseBanks) const
{
    auto copy = *this;
    copy.useBanks = shouldUseBanks;
    return copy;
}

TavisEditor::Options TavisEditor::Options::withImportExport() const
{
    auto copy = *this;
    copy.allowImportExport = true;
    return copy;
}

TavisEditor::Options TavisEditor::Options::withUndoRedoAtRight() const
{
    auto copy = *this;
    copy.undoRedoAtRight = true;
    return copy;
}

TavisEditor::TavisEditor(TavisCore* coreToUse, const Options& optionsToUse)
    : juce::Component("content"), vj::PluginSimpleEditorContent(coreToUse, {}), core(coreToUse),
      options(optionsToUse)
{
    setAccessible(false);
    // Without preferences no callback is installed and the content keeps its unscaled size.
    // applyUserScale_ relies on this check, as it uses the preferences without testing them.
    if (auto* preferences = vj::PluginResources::getInstance()->getPreferences())
    {
        userScaleCarer = std::make_unique<vj::PreferencesSet::LambdaPreferenceCarer>(
            *preferences, TavisResources::kUserScalePercent, [this] { applyUserScale_(); });
        userScaleCarer->refresh();
    }
    scribbleLayer = std::make_unique<TavisScribbleLayer>(*this);
}

// Defined here because the header only forward-declares TavisScribbleLayer, and destroying the
// unique_ptr needs the complete type.
TavisEditor::~TavisEditor() = default;

void TavisEditor::startUpCompleted()
{
    scribbleLayer->rebuildScribbles();
}

juce::Rectangle<int> TavisEditor::getContentArea() const
{
    return getLocalBounds();
}

TavisEditor::PreferencesWindow* TavisEditor::getPreferencesWindow()
{
    return nullptr;
}

float TavisEditor::scaleForPercent(const juce::var& storedPercent)
{
    // Strings, booleans and a missing value become 0, which the limit raises to 50, giving 0.5. A
    // stored 150 gives 1.5 and 250 gives 2.0.
    const int percent =
        storedPercent.isInt() || storedPercent.isInt64() || storedPercent.isDouble() ? (int)storedPercent : 0;
    return (float)juce::jlimit(50, 200, percent) / 100.0f;
}

void TavisEditor::applyUserScale_()
{
    const auto& stored =
        vj::PluginResources::getInstance()->getPreferences()->getValue(TavisResources::kUserScalePercent);
    const float scale = scaleForPercent(stored);
    setTransform(juce::AffineTransform::scale(scale));
}

TavisEditor::PreferencesWindow::PreferencesWindow()
    : juce::DocumentWindow("Preferences", juce::Colour(TavisPalette::background),
                           juce::DocumentWindow::closeButton, false)
{
    setLookAndFeel(&TavisDocumentWindowLookAndFeel::getSharedInstance());
}

TavisEditor::PreferencesWindow::~PreferencesWindow()
{
    // The content goes first, while the window is still complete; then the shared style is
    // detached before the base destructor runs.
    clearContentComponent();
    setLookAndFeel(nullptr);
}

juce::BorderSize<int> TavisEditor::PreferencesWindow::getBorderThickness()
{
    return juce::BorderSize<int>(2);
}

void TavisEditor::PreferencesWindow::closeButtonPressed()
{
    setVisible(false);
}

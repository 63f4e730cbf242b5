#pragma once

#include "Tavis/TavisCore.h"
#include "vj/core/PreferencesSet.h"
#include "vj/gui/PluginSimpleEditorContent.h"
#include "vj/gui/box/Box.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TavisScribbleLayer;

/**
    The editor content every product of the family derives its editor from. It ties the content to the
    family core, keeps the options the toolbar reads, and applies the user zoom ("userScalePercent",
    50 to 200) as a scale transform on the whole content, so every child keeps its logical coordinates
    and the host window follows the scaled bounds. It hosts the scribble notes of every product: the
    layer is made empty with the editor and filled once the derived editor is complete, so the notes
    lie on top of its controls. It draws nothing and creates no controls. Message thread only.
*/
class TavisEditor : public juce::Component, public vj::PluginSimpleEditorContent
{
public:
    /** What the toolbar and its menu read. */
    struct Options
    {
        int presetButtonWidth = 320;
        juce::File manualFile;
        bool useBanks = false;
        bool allowImportExport = false;
        bool undoRedoAtRight = false;

        Options withPresetButtonWidth(int width) const;
        Options withManualFile(const juce::File& file) const;
        Options withUseBanks(bool shouldUseBanks) const;
        Options withImportExport() const;
        Options withUndoRedoAtRight() const;
    };

    class PreferencesWindow;

    TavisEditor(TavisCore* core, const Options& options);
    ~TavisEditor() override;

    /** The area content such as scribble notes may use. */
    virtual juce::Rectangle<int> getContentArea() const;
    /** The preferences window, or none (then the menu offers no "Preferences"). */
    virtual PreferencesWindow* getPreferencesWindow();
    /** The box holding the tape images of the scribble notes. */
    virtual vj::box::Box& getScribbleBox() = 0;

    TavisCore& getTavisCore() const noexcept { return *core; }
    TavisScribbleLayer& getScribbleLayer() noexcept { return *scribbleLayer; }

    /** Builds the scribble notes; a derived editor that overrides it calls it first. */
    void startUpCompleted() override;
    const Options& getOptions() const noexcept { return options; }

    /** The zoom of a stored "userScalePercent" value: 0.5 to 2.0; anything not a number reads as 0. */
    static float scaleForPercent(const juce::var& storedPercent);

private:
    void applyUserScale_();

    TavisCore* const core;
    const Options options;
    std::unique_ptr<vj::PreferencesSet::LambdaPreferenceCarer> userScaleCarer;
    std::unique_ptr<TavisScribbleLayer> scribbleLayer;

    JUCE_DECLARE_NON_COPYABLE(TavisEditor)
};

/** The family's preferences window: a child of the editor, hidden by its close button, never deleted
    before the editor. */
class TavisEditor::PreferencesWindow : public juce::DocumentWindow
{
public:
    PreferencesWindow();
    ~PreferencesWindow() override;

    juce::BorderSize<int> getBorderThickness() override;
    void closeButtonPressed() override;
};

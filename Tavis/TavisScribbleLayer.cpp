/*
 * Keeps the editor's note components in step with the core's records. Adding, removing and loading
 * a state all lead to one full rebuild, whereas the preference merely switches the visibility of
 * the notes that exist. The map and the id array are cleared and filled together, so they describe
 * the same notes.
 */
#include "Tavis/TavisScribbleLayer.h"

#include "Tavis/TavisEditor.h"

#include "Tavis/TavisResources.h"
#include "vj/core/PluginResources.h"

TavisScribbleLayer::TavisScribbleLayer(TavisEditor& e) : editor(e)
{
    editor.getTavisCore().addListener(static_cast<TavisCoreListener*>(this));
    stateListener.onStateLoaded = [this](vj::PluginCore&, int) { rebuildScribbles(); };
    editor.getTavisCore().addListener(&stateListener);
    if (auto* preferences = vj::PluginResources::getInstance()->getPreferences())
        visibilityCarer = std::make_unique<vj::PreferencesSet::LambdaPreferenceCarer>(
            *preferences, TavisResources::kShowScribbles, [this] { updateScribblesVisibility(); });
}

TavisScribbleLayer::~TavisScribbleLayer()
{
    // The sources of callbacks go first, so that none can rebuild or touch the notes while they
    // are being destroyed.
    visibilityCarer.reset();
    editor.getTavisCore().removeListener(&stateListener);
    editor.getTavisCore().removeListener(static_cast<TavisCoreListener*>(this));
    scribbleComponents.clear();
    scribbleIds.clear();
}

void TavisScribbleLayer::rebuildScribbles()
{
    // The old notes leave the editor and the core's listeners as they are destroyed, before their
    // successors are made.
    scribbleComponents.clear();
    scribbleIds.clear();

    for (const int id : editor.getTavisCore().getTavisSetup().getScribbleIds())
    {
        auto note = std::make_unique<TavisScribbleComponent>(
            id, editor.getTavisCore(), editor.getScribbleBox(), [this] { return editor.getContentArea(); });
        // Added hidden and on top of earlier children; the call after the loop makes the notes
        // visible if the preference says so.
        editor.addChildComponent(*note);
        note->updateFromSetup();
        scribbleComponents[id] = std::move(note);
        scribbleIds.add(id);
    }
    updateScribblesVisibility();
}

void TavisScribbleLayer::updateScribblesVisibility()
{
    auto* preferences = vj::PluginResources::getInstance()->getPreferences();
    const auto& stored =
        preferences != nullptr ? preferences->getValue(TavisResources::kShowScribbles) : juce::var();
    const bool shown = !stored.isVoid() && static_cast<bool>(stored);
    for (auto& [id, note] : scribbleComponents)
        note->setVisible(shown);
}

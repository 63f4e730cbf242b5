/*
 * Wraps an inspector panel in a desktop window that lives on the heap and deletes itself, so the
 * code that opens it needs to keep no pointer.
 */
#include "vj/devtools/ComponentInspectorWindow.h"

#include "vj/devtools/ComponentInspectorPanel.h"
#include "vj/gui/SnowWhiteTheme.h"

namespace vj
{

ComponentInspectorWindow::ComponentInspectorWindow(ComponentInspectorPanel* panel)
    : juce::DocumentWindow("Component Inspector", juce::Colour(0xFFF1F0ED), juce::DocumentWindow::closeButton,
                           true)
{
    setLookAndFeel(&SnowWhiteTheme::getSharedInstance());
    setUsingNativeTitleBar(true);
    // Takes ownership of the panel and sizes the window to fit it.
    setContentOwned(panel, true);
    setAlwaysOnTop(true);
}

ComponentInspectorWindow::~ComponentInspectorWindow()
{
    // Deletes the panel while the window still has its look-and-feel.
    clearContentComponent();
    setLookAndFeel(nullptr);
}

void ComponentInspectorWindow::closeButtonPressed()
{
    // Requires creation with new; no member may be touched afterwards.
    delete this;
}

} // namespace vj

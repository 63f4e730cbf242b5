#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** The modal top-level window in which framework panels are shown (launchPluginDialog).

    A plug-in window lives inside a host's window, so the dialog takes care to stay visible: it
    keeps itself above other windows, uses the desktop scale of the editor it belongs to, centres
    on that editor, and when the user clicks another window it comes back to the front and, a
    second after it opened, moves over the clicked window when it is not already over it.

    A dialog never outlives the component it was launched for: when that component is deleted
    (a host closing the editor), the dialog closes at once and the launcher's callback is not
    called, since it would reach into the closed editor.

    Keys: Escape acts as the close button when the title bar has one; otherwise, with a single
    exit button in the panel, as that button. Return presses the panel's first exit button. */
class PluginDialog : public juce::DocumentWindow
{
public:
    /** A button that ends the dialog's modal state with its result. */
    class ExitModalStateButton : public juce::TextButton
    {
    public:
        explicit ExitModalStateButton(const juce::String& text);
        int result = 0;

    protected:
        void clicked() override;
    };

    PluginDialog(const juce::String& title, int requiredButtons);
    ~PluginDialog() override;

    juce::int64 shownTime = 0;
    float desktopScale = 1.0f;

    float getDesktopScaleFactor() const override;
    void inputAttemptWhenModal() override;
    juce::BorderSize<int> getBorderThickness() override;
    void closeButtonPressed() override;
    bool keyPressed(const juce::KeyPress& key) override;

    /** Closes the dialog when the component is deleted. */
    void closeWith(juce::Component* owner);

private:
    class OwnerWatcher : public juce::ComponentListener
    {
    public:
        explicit OwnerWatcher(PluginDialog& d) : dialog(d) {}
        void componentBeingDeleted(juce::Component&) override;

    private:
        PluginDialog& dialog;
    };

    juce::Array<ExitModalStateButton*> findExitButtons_() const;
    void stopWatchingOwner_();

    const int titleBarButtons;
    juce::Component::SafePointer<juce::Component> owner;
    OwnerWatcher ownerWatcher{*this};
};

} // namespace vj

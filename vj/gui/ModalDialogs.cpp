/*
 * Builds modal dialogs and tags them with an id that can be checked later. The message and waiting
 * variants each lay out a panel around a label from makeMessageLabel, then hand it to
 * launchPluginDialog, which wraps it in a PluginDialog and starts the modal state without blocking
 * the caller. Results travel back through LauncherCallback, which drops them once the launching
 * component is gone. The id is stored as a property on the window itself, so no separate table of
 * open dialogs is kept.
 */
#include "vj/gui/ModalDialogs.h"

#include "vj/gui/ComponentContainer.h"
#include "vj/gui/PluginDialog.h"
#include "vj/gui/SnowWhiteTheme.h"
#include "vj/gui/WaitingWheel.h"

#include <memory>

namespace vj
{

namespace
{
const juce::Identifier modalIdProperty("vj_modalId");

/** Passes the result on only while the component the dialog was launched for still exists. */
class LauncherCallback : public juce::ModalComponentManager::Callback
{
public:
    LauncherCallback(juce::ModalComponentManager::Callback* callback, juce::Component* launcher)
        : inner(callback), launcher(launcher), hasLauncher(launcher != nullptr)
    {
    }

    void modalStateFinished(int result) override
    {
        // A SafePointer whose component was deleted reads null, just like one that never had a
        // component. The flag tells the two apart: without a launcher the result is passed on,
        // with a deleted one it is not.
        if (inner != nullptr && (!hasLauncher || launcher != nullptr))
            inner->modalStateFinished(result);
    }

private:
    std::unique_ptr<juce::ModalComponentManager::Callback> inner;
    juce::Component::SafePointer<juce::Component> launcher;
    const bool hasLauncher;
};
} // namespace

juce::Component* launchPluginDialog(const juce::String& title, int requiredButtons,
                                    ComponentContainer* content, int modalId, juce::Component* relativeTo,
                                    juce::ModalComponentManager::Callback* callback)
{
    auto* dialog = new PluginDialog(title, requiredButtons);
    // The dialog takes its size from the content here, so the panel must already have its final
    // size, and the centring below relies on the result.
    dialog->setContentOwned(content, true);
    dialog->setResizable(false, false);
    dialog->setAccessible(false);
    // Inside a plug-in the host's own windows could otherwise cover the dialog.
    if (!juce::JUCEApplicationBase::isStandaloneApp())
        dialog->setAlwaysOnTop(true);
    dialog->desktopScale = relativeTo != nullptr
                               ? juce::Component::getApproximateScaleFactorForComponent(relativeTo)
                               : juce::Desktop::getInstance().getGlobalScaleFactor();
    dialog->centreAroundComponent(relativeTo, dialog->getWidth(), dialog->getHeight());
    setModalId(*dialog, modalId);
    dialog->closeWith(relativeTo);
    // The modal manager takes ownership of the callback, and the last argument makes it delete the
    // dialog when the modal state ends.
    dialog->enterModalState(true, new LauncherCallback(callback, relativeTo), true);
    dialog->shownTime = juce::Time::currentTimeMillis();
    return dialog;
}

juce::Label* makeMessageLabel(const juce::String& text, const juce::Font& font,
                              juce::Justification justification)
{
    juce::StringArray lines;
    lines.addLines(text);
    int width = 0;
    // The widest line sets the width, with 2.5% to spare: a line measuring 200 gives 205. Two
    // lines in a font of height 15 give a height of 15 * 1.3 * 2 = 39. Empty text has no lines and
    // gives a label of size 0 x 0.
    for (const auto& line : lines)
        width = juce::jmax(width, juce::roundToInt(font.getStringWidthFloat(line) * 1.025f));
    const int height = juce::roundToInt(font.getHeight() * 1.3f * (float)lines.size());

    auto* label = new juce::Label("messageLabel", text);
    label->setFont(font);
    label->setJustificationType(justification);
    label->setSize(width, height);
    label->setInterceptsMouseClicks(false, false);
    return label;
}

void showMessageDialog(const juce::String& title, const juce::String& message,
                       juce::Justification justification, juce::Component* relativeTo)
{
    const auto font = SnowWhiteTheme::getSharedInstance().getAlertWindowFont();
    auto* label = makeMessageLabel(message, font, justification);
    auto* button = new PluginDialog::ExitModalStateButton("OK");
    button->result = 0;
    button->setSize(50, 30);

    auto* panel = new ComponentContainer("panel");
    panel->addComponent(label, true, {});
    panel->addComponent(button, true, {});
    // Leaves margins of 10 around and between the parts. A 200 x 39 label gives a 220 x 99 panel,
    // with the button at x = (200 - 50 + 20) / 2 = 85 and y = 49 + 10 = 59.
    panel->setSize(label->getWidth() + 20, label->getHeight() + button->getHeight() + 30);
    label->setTopLeftPosition(10, 10);
    button->setTopLeftPosition((label->getWidth() - button->getWidth() + 20) / 2, label->getBottom() + 10);

    launchPluginDialog(title, 0, panel, -1, relativeTo, nullptr);
}

void showWaitingDialog(const juce::String& title, const juce::String& message, int modalId,
                       juce::Component* relativeTo)
{
    const auto font = SnowWhiteTheme::getSharedInstance().getAlertWindowFont();
    auto* label = makeMessageLabel(message, font, juce::Justification::centred);
    // The wheel follows the text height within limits: a label 20 high gets a wheel of 40, one 100
    // high a wheel of 70.
    const int side = juce::jlimit(40, 70, label->getHeight());
    auto* wheel = new WaitingWheel("waitingWheel");
    wheel->setColour(juce::Colours::black);
    wheel->setSize(side, side);

    auto* panel = new ComponentContainer("panel");
    panel->addComponent(wheel, true, {});
    panel->addComponent(label, true, {});
    const int h = juce::jmax(wheel->getHeight(), label->getHeight()) + 20;
    panel->setSize(wheel->getWidth() + label->getWidth() + 30, h);
    wheel->setTopLeftPosition(10, (h - wheel->getHeight()) / 2);
    label->setTopLeftPosition(wheel->getRight() + 10, 10);

    wheel->start();
    launchPluginDialog(title, 0, panel, modalId, relativeTo, nullptr);
}

void setModalComponentState(int result)
{
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        modal->exitModalState(result);
}

void setModalId(juce::Component& window, int id)
{
    window.getProperties().set(modalIdProperty, id);
}

bool hasModalId(const juce::Component* window, int id)
{
    // Null matches no id, not even the -1 that stands for a window without one.
    if (window == nullptr)
        return false;
    return (int)window->getProperties().getWithDefault(modalIdProperty, -1) == id;
}

} // namespace vj

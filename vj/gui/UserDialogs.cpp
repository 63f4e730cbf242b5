/*
 * Shows alerts, text prompts and file choosers without blocking, and reports each answer through a
 * completion. confirm and tell build an Alert and send it through get(), so an installed answerer
 * receives them as well. showAlert and askText share one path: makeWindow creates the window,
 * addButtons numbers its buttons, and runModal hands ownership to the modal callback. Each
 * completion may be empty and is tested before it is called.
 */
#include "vj/gui/UserDialogs.h"

#include <memory>

namespace vj
{

namespace
{
// Not owned; while it is null, get() hands out the default answerer.
UserDialogs* installedAnswerer = nullptr;

/** An alert window that belongs to its completion: it is deleted after the completion ran. */
std::shared_ptr<juce::AlertWindow> makeWindow(const juce::String& title, const juce::String& message,
                                              juce::Component* associated, juce::LookAndFeel* lookAndFeel)
{
    auto window =
        std::make_shared<juce::AlertWindow>(title, message, juce::MessageBoxIconType::NoIcon, associated);
    if (lookAndFeel != nullptr)
        window->setLookAndFeel(lookAndFeel);
    return window;
}

void addButtons(juce::AlertWindow& window, const juce::StringArray& buttons)
{
    // Return values are 1-based: 0 is what JUCE reports for a window closed without a button.
    for (int i = 0; i < buttons.size(); ++i)
    {
        const bool first = i == 0;
        const bool last = i == buttons.size() - 1;
        const auto returnKey = juce::KeyPress(juce::KeyPress::returnKey);
        const auto escapeKey = juce::KeyPress(juce::KeyPress::escapeKey);
        // With two buttons, Return gives 1 and Escape gives 2. Buttons in between get an empty key
        // press, and a lone button takes Return here and Escape as its second key.
        window.addButton(buttons[i], i + 1, first ? returnKey : (last ? escapeKey : juce::KeyPress()),
                         first && last ? escapeKey : juce::KeyPress());
    }
}

void runModal(std::shared_ptr<juce::AlertWindow> window, std::function<void(int)> finished)
{
    auto* raw = window.get();
    // The callback owns the window from here on, so the final false tells JUCE not to delete it on
    // dismissal as well. The raw pointer is needed because the capture empties the local one.
    raw->enterModalState(true,
                         juce::ModalCallbackFunction::create(
                             [window = std::move(window), finished = std::move(finished)](int result) mutable
                             {
                                 // The window has to outlive this call, since askText's completion
                                 // reads the text editor in it.
                                 finished(result);
                                 // Detached before the window is deleted; the look and feel must
                                 // therefore stay alive until this point.
                                 window->setLookAndFeel(nullptr);
                                 window.reset();
                             }),
                         false);
}
} // namespace

UserDialogs& UserDialogs::get()
{
    static UserDialogs defaultAnswerer;
    return installedAnswerer != nullptr ? *installedAnswerer : defaultAnswerer;
}

void UserDialogs::setForTesting(UserDialogs* answerer)
{
    installedAnswerer = answerer;
}

void UserDialogs::showAlert(const Alert& alert, AlertDone done)
{
    auto window = makeWindow(alert.title, alert.message, alert.associatedComponent, alert.lookAndFeel);
    const auto buttons = alert.buttons.isEmpty() ? juce::StringArray{"OK"} : alert.buttons;
    addButtons(*window, buttons);
    // Closing without a button counts as pressing the last one: with three buttons, result 2 gives
    // index 1 and result 0 gives index 2.
    const int refuse = buttons.size() - 1;
    runModal(std::move(window),
             [done = std::move(done), refuse](int result)
             {
                 if (done)
                     done(result >= 1 ? result - 1 : refuse);
             });
}

void UserDialogs::askText(const TextRequest& request, TextDone done)
{
    auto window =
        makeWindow(request.title, request.message, request.associatedComponent, request.lookAndFeel);
    // One limit for what is typed and what is offered: a longer text is cut to it.
    const auto offered = request.maxLength > 0 ? request.text.substring(0, request.maxLength) : request.text;
    window->addTextEditor(request.fieldName, offered, {}, false);
    if (auto* editor = window->getTextEditor(request.fieldName); editor != nullptr && request.maxLength > 0)
        editor->setInputRestrictions(request.maxLength);
    addButtons(*window, {"OK", "Cancel"});
    const auto fieldName = request.fieldName;
    // Taken before the window is moved away. The completion only observes the window, which
    // runModal's callback keeps alive until the text has been read.
    std::weak_ptr<juce::AlertWindow> weak = window;
    runModal(std::move(window),
             [done = std::move(done), weak, fieldName](int result)
             {
                 // Stays without a value unless OK (1) was pressed; an empty field confirmed with
                 // OK still yields a string, an empty one.
                 std::optional<juce::String> text;
                 if (auto w = weak.lock(); w != nullptr && result == 1)
                     text = w->getTextEditorContents(fieldName);
                 if (done)
                     done(text);
             });
}

void UserDialogs::chooseFiles(const FileRequest& request, FilesDone done)
{
    auto chooser = std::make_shared<juce::FileChooser>(request.title, request.initialFileOrFolder,
                                                       request.patterns, true);
    // The callback holds the chooser and so keeps it alive while the dialog is open.
    auto* raw = chooser.get();
    raw->launchAsync(
        request.flags,
        [chooser = std::move(chooser), done = std::move(done)](const juce::FileChooser& fc) mutable
        {
            auto results = fc.getResults();
            if (done)
                done(results);
            // The chooser is still running its callback; let it go afterwards.
            juce::MessageManager::callAsync([chooser = std::move(chooser)] {});
        });
}

void UserDialogs::confirm(const juce::String& title, const juce::String& message, const juce::String& yes,
                          const juce::String& no, juce::Component* associated, juce::LookAndFeel* lookAndFeel,
                          std::function<void(bool)> done)
{
    Alert alert;
    alert.title = title;
    alert.message = message;
    // The order decides the answer: yes is index 0, and no is the last button, so in the default
    // alert Escape or a closed window arrives as false.
    alert.buttons = {yes, no};
    alert.associatedComponent = associated;
    alert.lookAndFeel = lookAndFeel;
    get().showAlert(alert,
                    [done = std::move(done)](int button)
                    {
                        if (done)
                            done(button == 0);
                    });
}

void UserDialogs::tell(const juce::String& title, const juce::String& message, juce::Component* associated,
                       juce::LookAndFeel* lookAndFeel, std::function<void()> done)
{
    // The button list keeps its default, a single OK, so the reported index carries no information
    // and is dropped.
    Alert alert;
    alert.title = title;
    alert.message = message;
    alert.associatedComponent = associated;
    alert.lookAndFeel = lookAndFeel;
    get().showAlert(alert,
                    [done = std::move(done)](int)
                    {
                        if (done)
                            done();
                    });
}

} // namespace vj

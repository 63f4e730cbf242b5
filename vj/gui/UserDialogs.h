#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace vj
{

/** Where the editor's questions, messages, name prompts and file choices go.

    Every request is asynchronous: it returns at once and calls its completion later on the message
    thread (or at once, when an answerer decides so). No nested modal loop runs, so a host may close
    the editor while a question is open; callers hold their component through a weak reference in
    the completion and do nothing when it is gone.

    The default answerer shows JUCE alert windows and native file choosers. Tests install their own
    answerer, which records the requests and picks the buttons, texts and files. */
class UserDialogs
{
public:
    struct Alert
    {
        juce::String title;
        juce::String message;
        /** The first button confirms (Return), the last one refuses (Escape); one button takes both. */
        juce::StringArray buttons{"OK"};
        juce::Component* associatedComponent = nullptr;
        juce::LookAndFeel* lookAndFeel = nullptr;
    };

    struct TextRequest
    {
        juce::String title;
        juce::String message;
        juce::String text;
        /** Characters the field accepts, typed or offered in text; 0 for any number. */
        int maxLength = 0;
        juce::String fieldName{"name"};
        juce::Component* associatedComponent = nullptr;
        juce::LookAndFeel* lookAndFeel = nullptr;
    };

    struct FileRequest
    {
        juce::String title;
        juce::File initialFileOrFolder;
        juce::String patterns;
        /** juce::FileBrowserComponent flags. */
        int flags = 0;
    };

    /** The index of the pressed button: 0 for the first, buttons.size() - 1 for Escape. */
    using AlertDone = std::function<void(int)>;
    /** The entered text on OK, nothing on Cancel. */
    using TextDone = std::function<void(std::optional<juce::String>)>;
    /** The chosen files, none when cancelled. */
    using FilesDone = std::function<void(juce::Array<juce::File>)>;

    virtual ~UserDialogs() = default;

    virtual void showAlert(const Alert& alert, AlertDone done);
    virtual void askText(const TextRequest& request, TextDone done);
    virtual void chooseFiles(const FileRequest& request, FilesDone done);

    /** The answerer in use: the one installed for testing, else the default one. */
    static UserDialogs& get();

    /** Replaces the answerer until called again with null; the caller keeps it alive. */
    static void setForTesting(UserDialogs* answerer);

    /** Shorthands: a two-button question answered with true for the first button, and a message. */
    static void confirm(const juce::String& title, const juce::String& message, const juce::String& yes,
                        const juce::String& no, juce::Component* associated, juce::LookAndFeel* lookAndFeel,
                        std::function<void(bool)> done);
    static void tell(const juce::String& title, const juce::String& message, juce::Component* associated,
                     juce::LookAndFeel* lookAndFeel, std::function<void()> done = {});
};

} // namespace vj

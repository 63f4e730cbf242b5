#pragma once

#include "vj/gui/UserDialogs.h"

#include <deque>
#include <optional>
#include <vector>

namespace vj::test
{

/** Answers the editor's dialogs from scripts while it is alive, recording every request. Alerts
    without a scripted answer press their first button; text prompts without one are cancelled;
    file choices without one choose nothing. Completions run at once. */
class ScriptedDialogs : public UserDialogs
{
public:
    ScriptedDialogs() { UserDialogs::setForTesting(this); }
    ~ScriptedDialogs() override { UserDialogs::setForTesting(nullptr); }

    void showAlert(const Alert& alert, AlertDone done) override
    {
        alerts.push_back(alert);
        int button = 0;
        if (!buttons.empty())
        {
            button = buttons.front();
            buttons.pop_front();
        }
        if (done)
            done(button);
    }

    void askText(const TextRequest& request, TextDone done) override
    {
        textRequests.push_back(request);
        std::optional<juce::String> answer;
        if (!texts.empty())
        {
            answer = texts.front();
            texts.pop_front();
        }
        if (done)
            done(answer);
    }

    void chooseFiles(const FileRequest& request, FilesDone done) override
    {
        fileRequests.push_back(request);
        juce::Array<juce::File> answer;
        if (!files.empty())
        {
            answer = files.front();
            files.pop_front();
        }
        if (done)
            done(answer);
    }

    /** The titles of the alerts so far, joined by "|". */
    juce::String alertTitles() const
    {
        juce::StringArray titles;
        for (const auto& a : alerts)
            titles.add(a.title);
        return titles.joinIntoString("|");
    }

    /** Scripts: the button index of each next alert, the text of each next prompt (none cancels),
        the files of each next chooser. */
    std::deque<int> buttons;
    std::deque<std::optional<juce::String>> texts;
    std::deque<juce::Array<juce::File>> files;

    std::vector<Alert> alerts;
    std::vector<TextRequest> textRequests;
    std::vector<FileRequest> fileRequests;
};

} // namespace vj::test

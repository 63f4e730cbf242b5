#pragma once

#include "vj/gui/WithRightButtonIgnored.h"
#include "vj/gui/box/SettableHitArea.h"

#include <map>
#include <memory>

namespace vj
{

/** The framework's text button, configured from an options record, with a settable hit area; it
    ignores the right mouse button. */
class RichTextButton : public WithRightButtonIgnored<juce::TextButton>, public SettableHitArea
{
public:
    struct Options
    {
        bool clickingTogglesState = false;
        juce::LookAndFeel* lookAndFeel = nullptr;
        int radioGroupId = 0;
        std::map<int, juce::Colour> colours;
        juce::NamedValueSet properties;
        bool wantsKeyboardFocus = false;
    };

    /** A button without text (the name is only the component's name). */
    RichTextButton(const juce::String& name, const Options& options);
    RichTextButton(const juce::String& name, const juce::String& text);

    bool hitTest(int x, int y) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RichTextButton)
};

std::unique_ptr<RichTextButton> makeRichTextButton(const juce::String& name,
                                                   const RichTextButton::Options& options);

} // namespace vj

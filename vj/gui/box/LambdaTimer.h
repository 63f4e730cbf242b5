#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vj
{

/** A juce::Timer that runs a stored callback. */
class LambdaTimer : public juce::Timer
{
public:
    LambdaTimer() = default;
    ~LambdaTimer() override;

    void setCallback(std::function<void()> callback);
    /** Runs the callback, if any; callers may invoke it directly to run it at once. */
    void timerCallback() override;

private:
    std::function<void()> callback_;
};

} // namespace vj

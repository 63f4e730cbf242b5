#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/**
    Measures the milliseconds a scope takes and, when it ends, hands one line to its logger:
    one "." per enclosing measurement, then "Measured <ms> ms for <name>". Without a logger the
    line is dropped. Measurements nest through one process-wide depth; an instance is used on
    one thread.
*/
class ScopedTimeLog
{
public:
    /** Where finished lines go. */
    class LineSink
    {
    public:
        virtual ~LineSink() = default;
        virtual void writeLine(const juce::String& line) = 0;
    };

    explicit ScopedTimeLog(const juce::String& name, LineSink* logger = nullptr);
    ~ScopedTimeLog();

    /** How many measurements are open now. */
    static int getNestingDepth() noexcept;

private:
    const juce::String name;
    LineSink* const logger;
    juce::uint32 start = 0;

    JUCE_DECLARE_NON_COPYABLE(ScopedTimeLog)
};

} // namespace vj

/*
 * Times a scope with the millisecond counter and indents its line by a nesting depth shared by all
 * instances.
 */
#include "vj/core/ScopedTimeLog.h"

namespace vj
{
namespace
{
int nestingDepth = 0;
}

ScopedTimeLog::ScopedTimeLog(const juce::String& nameToUse, LineSink* loggerToUse)
    : name(nameToUse), logger(loggerToUse)
{
    ++nestingDepth;
    start = juce::Time::getMillisecondCounter();
}

ScopedTimeLog::~ScopedTimeLog()
{
    const int depth = --nestingDepth;
    // Unsigned subtraction survives a counter wrap: start 4294967290 and end 4 give 10.
    const juce::uint32 end = juce::Time::getMillisecondCounter();
    if (logger == nullptr)
        return;
    logger->writeLine(juce::String::repeatedString(".", depth) + "Measured " + juce::String(end - start) +
                      " ms for " + name);
}

int ScopedTimeLog::getNestingDepth() noexcept
{
    return nestingDepth;
}

} // namespace vj

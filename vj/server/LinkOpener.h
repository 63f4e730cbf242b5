#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vj
{

/** Hands a link to the desktop's opener (the default browser). Tests replace the opener so that
    nothing is launched; an empty function restores the desktop's. Message thread. */
using LinkOpener = std::function<bool(const juce::URL&)>;

bool openLinkOnDesktop(const juce::URL& url);

void setLinkOpenerForTesting(LinkOpener opener);

} // namespace vj

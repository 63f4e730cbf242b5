/*
 * Routes links through one process-wide function slot, created empty on first use, and turns to
 * the default browser while it is empty.
 */
#include "vj/server/LinkOpener.h"

namespace vj
{
namespace
{

LinkOpener& getReplacedOpener()
{
    static LinkOpener opener;
    return opener;
}

} // namespace

bool openLinkOnDesktop(const juce::URL& url)
{
    if (const auto& replaced = getReplacedOpener())
        return replaced(url);

    return url.launchInDefaultBrowser();
}

void setLinkOpenerForTesting(LinkOpener opener)
{
    getReplacedOpener() = std::move(opener);
}

} // namespace vj

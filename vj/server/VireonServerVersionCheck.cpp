#include "vj/server/ServerSettings.h"
#include "vj/server/VireonServer.h"

namespace vj
{

juce::Result VireonServer::checkNewProductVersion(int productId, const juce::String& version, bool wFlag,
                                                  bool bFlag, NewProductVersionInfo& reply)
{
    reply = {};

    // File names only: full paths would carry the user's name to the server.
    juce::StringPairArray parameters;
    parameters.set("i", juce::String(productId));
    parameters.set("v", version);
    parameters.set("w", wFlag ? "1" : "0");
    parameters.set("b", bFlag ? "1" : "0");
    parameters.set("o", juce::SystemStats::getOperatingSystemName());
    parameters.set("pp", juce::File::getSpecialLocation(juce::File::currentApplicationFile).getFileName());
    parameters.set("hp", juce::File::getSpecialLocation(juce::File::hostApplicationPath).getFileName());

    juce::var returnValue;
    const auto result = call(newVersionMethod, parameters, returnValue, newVersionTimeoutMs);

    if (result.failed())
        return result;

    reply.isNew = static_cast<bool>(returnValue.getProperty("new", false));

    if (!reply.isNew)
        return result;

    reply.version = returnValue.getProperty("version", juce::var()).toString();
    reply.productId = productId;

    const juce::URL downloadPage(returnValue.getProperty("url", juce::var()).toString());
    if (ServerSettings::isMakerWebsiteLink(downloadPage))
        reply.url = downloadPage;

    const auto changelogLink = returnValue.getProperty("changelogUrl", juce::var()).toString();
    if (changelogLink.isNotEmpty())
        reply.changelog = fetchChangelog(juce::URL(changelogLink));

    return result;
}

juce::Result VireonServer::checkNewProductVersion(int productId, NewProductVersionInfo& reply)
{
    return checkNewProductVersion(productId, ServerSettings::productVersion, true, true, reply);
}

juce::String VireonServer::fetchChangelog(const juce::URL& link)
{
    if (!ServerSettings::isMakerWebsiteLink(link) || !ServerSettings::mayConnectTo(link))
        return {};

    // No redirects: a redirect could lead off the maker's website.
    int statusCode = 0;
    const auto start = juce::Time::getMillisecondCounter();
    auto stream =
        link.createInputStream(juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                                   .withConnectionTimeoutMs(changelogTimeoutMs)
                                   .withNumRedirectsToFollow(0)
                                   .withStatusCode(&statusCode));

    if (stream == nullptr || statusCode < 200 || statusCode >= 300)
        return {};

    juce::MemoryBlock text;
    char buffer[4096];

    while (!stream->isExhausted())
    {
        if (juce::Thread::currentThreadShouldExit() ||
            juce::Time::getMillisecondCounter() - start > static_cast<juce::uint32>(changelogTimeoutMs))
            return {};

        const auto read = stream->read(buffer, sizeof(buffer));

        if (read < 0)
            return {};

        if (text.getSize() + static_cast<size_t>(read) > static_cast<size_t>(changelogMaxBytes))
            return {};

        text.append(buffer, static_cast<size_t>(read));

        if (read == 0 && !stream->isExhausted())
            juce::Thread::sleep(10);
    }

    // A transfer cut off half-way ends the stream like a complete one.
    if (auto* web = dynamic_cast<juce::WebInputStream*>(stream.get()); web != nullptr && web->isError())
        return {};

    return text.toString();
}

} // namespace vj

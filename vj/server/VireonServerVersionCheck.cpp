/*
 * Asks the server about a newer version, checks what it says and fetches the changelog. The reply
 * passes through three steps: the remote call, a reading that admits only well-formed versions and
 * links on the maker's website, and a separate download whose failure merely leaves the changelog
 * empty. With the connection still untested, the limits add up to 5000 ms for the probe, 15000 for
 * the call and 5000 for the changelog.
 */
#include "vj/server/ServerSettings.h"
#include "vj/server/VireonServer.h"

namespace vj
{

juce::Result VireonServer::checkNewProductVersion(int productId, const juce::String& version, bool wFlag,
                                                  bool bFlag, NewProductVersionInfo& reply)
{
    // Cleared before the call, so that a failure cannot leave an earlier answer in a reply object
    // that is used again.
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

    const auto changelogLink = readNewProductVersion(returnValue, productId, reply);
    if (!changelogLink.isEmpty())
        reply.changelog = fetchChangelog(changelogLink);

    return result;
}

juce::URL VireonServer::readNewProductVersion(const juce::var& returnValue, int productId,
                                              NewProductVersionInfo& reply)
{
    reply = {};

    if (!static_cast<bool>(returnValue.getProperty("new", false)))
        return {};

    // Its text names the dialog, the record's key and the choice to skip it: any other kind of
    // value, or text of any length, is no version.
    const auto version = returnValue.getProperty("version", juce::var());
    const auto versionText = version.toString();
    // A missing or empty version still counts as new and leaves the text empty. A number such as 2
    // is refused, as only strings are accepted.
    if (!version.isVoid() && !(version.isString() && (versionText.isEmpty() || isVersionText(versionText))))
        return {};

    reply.isNew = true;
    reply.version = versionText;
    reply.productId = productId;

    const juce::URL downloadPage(returnValue.getProperty("url", juce::var()).toString());
    // A link elsewhere is dropped without rejecting the version, so callers must expect an empty
    // page link on a new version.
    if (ServerSettings::isMakerWebsiteLink(downloadPage))
        reply.url = downloadPage;

    // Returned unchecked; fetchChangelog tests the host before it connects.
    return juce::URL(returnValue.getProperty("changelogUrl", juce::var()).toString());
}

bool VireonServer::isVersionText(const juce::String& text)
{
    if (text.isEmpty() || text.length() > maxVersionLength)
        return false;

    const auto numbers = text.upToFirstOccurrenceOf("-", false, false);

    // An empty part fails, so "1..2" and "1.2." are refused, while "1.10.2" passes.
    for (const auto& part : juce::StringArray::fromTokens(numbers, ".", ""))
        if (part.isEmpty() || !part.containsOnly("0123456789"))
            return false;

    if (!text.containsChar('-'))
        return true;

    // Everything after the first dash is the tag: "1.2-beta.3" passes, "1.2-" has an empty tag,
    // and "1.2-a-b" fails because the tag may not hold another dash.
    const auto tag = text.fromFirstOccurrenceOf("-", false, false);
    return tag.isNotEmpty() &&
           tag.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.");
}

juce::Result VireonServer::checkNewProductVersion(int productId, NewProductVersionInfo& reply)
{
    return checkNewProductVersion(productId, ServerSettings::productVersion, true, true, reply);
}

juce::String VireonServer::fetchChangelog(const juce::URL& link)
{
    // Tested here as well as by the server's reading, because this method is public and takes any
    // URL.
    if (!ServerSettings::isMakerWebsiteLink(link) || !ServerSettings::mayConnectTo(link))
        return {};

    // No redirects: a redirect could lead off the maker's website.
    BoundedHttpRequest::Options options;
    options.timeoutMs = changelogTimeoutMs;
    options.maxBodyBytes = static_cast<size_t>(changelogMaxBytes);
    options.maxRedirects = 0;
    options.protocols = ServerSettings::getAcceptedProtocols();

    const auto response = BoundedHttpRequest::perform(link, options);

    // Only a 2xx answer counts, which keeps the text of an error page or an unfollowed redirect
    // from being taken for a changelog. The connection state is not changed on failure.
    if (response.outcome != BoundedHttpRequest::Outcome::answered || response.statusCode < 200 ||
        response.statusCode >= 300)
        return {};

    return BoundedHttpRequest::bodyText(response);
}

} // namespace vj

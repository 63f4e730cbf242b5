/*
 * Decides which server the client talks to and which URLs it may open. The endpoint is the build's
 * constant or a replacement kept in one static behind a lock, and it is handed out by value so
 * that callers use it without the lock. The checks on outside URLs all rest on one strict split
 * into scheme and host, which gives empty strings for anything doubtful and so makes the
 * comparisons fail.
 */
#include "vj/server/ServerSettings.h"

namespace vj::ServerSettings
{
namespace
{

juce::CriticalSection& getEndpointLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::URL& getTestEndpoint()
{
    static juce::URL endpoint;
    return endpoint;
}

bool isLoopbackHttpAccepted()
{
    return VJ_SERVER_LOOPBACK_HTTP != 0;
}

/** Scheme and host of an absolute URL whose authority is a plain host name with an optional
    port; both empty for anything else (user names, "@", blanks, control characters). JUCE's own
    parsing is lenient, while libcurl would read "https://a.com:1@b.com/" as a visit to b.com. */
struct SchemeAndHost
{
    juce::String scheme;
    juce::String host;
};

SchemeAndHost splitSchemeAndHost(const juce::URL& url)
{
    const auto text = url.toString(true);
    const auto schemeEnd = text.indexOf("://");

    if (schemeEnd <= 0)
        return {};

    for (auto c : text)
        if (c <= ' ' || c == 127 || c == '\\')
            return {};

    const auto scheme = text.substring(0, schemeEnd).toLowerCase();
    const auto rest = text.substring(schemeEnd + 3);
    const auto authority =
        rest.substring(0, rest.indexOfAnyOf("/?#") < 0 ? rest.length() : rest.indexOfAnyOf("/?#"));
    const auto colon = authority.indexOfChar(':');
    const auto host = colon < 0 ? authority : authority.substring(0, colon);
    const auto port = colon < 0 ? juce::String() : authority.substring(colon + 1);

    if (host.isEmpty() ||
        !host.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-"))
        return {};

    if (colon >= 0 && (port.isEmpty() || !port.containsOnly("0123456789")))
        return {};

    return {scheme, host.toLowerCase()};
}

} // namespace

juce::URL getServerEndpoint()
{
    const juce::ScopedLock sl(getEndpointLock());
    const auto& test = getTestEndpoint();
    return test.isEmpty() ? juce::URL(VJ_SERVER_ENDPOINT) : test;
}

juce::String getServerWebsiteHost()
{
    return splitSchemeAndHost(getServerEndpoint()).host;
}

bool isAcceptedEndpoint(const juce::URL& url)
{
    const auto [scheme, host] = splitSchemeAndHost(url);

    // The scheme is only filled in when the host passed the split, so this test alone also proves
    // a plain, non-empty host.
    if (scheme == "https")
        return true;

    return isLoopbackHttpAccepted() && scheme == "http" && host == "127.0.0.1";
}

bool isMakerWebsiteLink(const juce::URL& url)
{
    // The acceptance test comes first so that two empty hosts can never count as equal. Hosts must
    // match exactly, which leaves out subdomains, while ports are not compared.
    return isAcceptedEndpoint(url) && splitSchemeAndHost(url).host == getServerWebsiteHost();
}

bool mayConnectTo(const juce::URL& url)
{
    return !isLoopbackHttpAccepted() || splitSchemeAndHost(url).host == "127.0.0.1";
}

juce::String getAcceptedProtocols()
{
    return isLoopbackHttpAccepted() ? "http,https" : "https";
}

bool setServerEndpointForTesting(const juce::URL& url)
{
    if (!url.isEmpty() && !isAcceptedEndpoint(url))
        return false;

    const juce::ScopedLock sl(getEndpointLock());
    getTestEndpoint() = url;
    return true;
}

} // namespace vj::ServerSettings

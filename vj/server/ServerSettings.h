#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** Where the server client and the update check reach the maker, and what they accept from it.

    The endpoint (serverEndpoint) is fixed at build time and must be an https URL; the website
    host (serverWebsiteHost) is its host. Links that the server hands out (download pages,
    changelogs) are outside input: only https links on the website host are opened or fetched.
    Builds made with the loopback option also accept plain-http URLs on 127.0.0.1, so that tests
    can point the client at a stand-in server on this machine.
*/
namespace ServerSettings
{

inline constexpr const char* productName = "Tavi Vantor";
inline constexpr const char* productVersion = "1.0.1";
inline constexpr const char* makerName = "Vireon";

/** The RPC endpoint in force: the build's one unless a test replaced it. Any thread. */
juce::URL getServerEndpoint();

/** The host of the endpoint in force, without port. Any thread. */
juce::String getServerWebsiteHost();

/** Whether the URL may serve as the endpoint: https with a host, or (loopback builds only) plain
    http on 127.0.0.1. */
bool isAcceptedEndpoint(const juce::URL& url);

/** Whether a link from the server may be opened or fetched: an accepted endpoint URL whose host
    is the website host. */
bool isMakerWebsiteLink(const juce::URL& url);

/** Whether this build may open a connection to the URL: always in release builds; in loopback
    (test) builds only to 127.0.0.1, so that no test ever reaches another machine, whatever
    endpoint is in force when an editor starts the update check. */
bool mayConnectTo(const juce::URL& url);

/** The protocols a request may use, its redirects included, as libcurl's protocol list:
    "https", and "http,https" in loopback builds. */
juce::String getAcceptedProtocols();

/** Replaces the endpoint for this process when it is accepted and returns whether it was; an
    empty URL restores the build's endpoint. */
bool setServerEndpointForTesting(const juce::URL& url);

} // namespace ServerSettings
} // namespace vj

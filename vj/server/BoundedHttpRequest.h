#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** One HTTP exchange with a server, bounded in every way the server can stretch it.

    JUCE's curl-backed stream returns from a read only once its buffer is full and bounds only
    the connection and a minimum speed, so a body that trickles in keeps it reading for minutes
    and a deadline checked between reads is no deadline. This runs its own libcurl transfer
    instead: the whole exchange (resolving, connecting, sending, waiting and reading) ends by
    the deadline (CURLOPT_TIMEOUT_MS), a body past the byte limit is refused as soon as it is
    announced or received (CURLOPT_MAXFILESIZE_LARGE and the write callback), no request leaves
    by a protocol off the list, redirects included, and the calling thread's exit request
    (juce::Thread::currentThreadShouldExit) ends the transfer within pollIntervalMs. Bodies are
    never decompressed. Blocks the calling thread; any thread but the audio and message threads.
*/
class BoundedHttpRequest
{
public:
    enum class Outcome
    {
        /** A complete answer, whatever its status. */
        answered,
        noConnection,
        timedOut,
        tooLarge,
        /** The calling thread was asked to exit. */
        stopped,
    };

    struct Options
    {
        /** POST the URL's parameters as a URL-encoded form; otherwise GET with them in the
            address. */
        bool postParameters = false;
        /** Header lines ("Name: value"), one per line. */
        juce::String extraHeaders;
        int timeoutMs = 5000;
        size_t maxBodyBytes = 64 * 1024;
        int maxRedirects = 0;
        /** libcurl's protocol list, for the request and every redirect. */
        juce::String protocols = "https";
    };

    struct Response
    {
        Outcome outcome = Outcome::noConnection;
        int statusCode = 0;
        juce::MemoryBlock body;
    };

    static constexpr int pollIntervalMs = 20;

    static Response perform(const juce::URL& url, const Options& options);

    /** The body as JUCE reads a stream's text (UTF-8 or UTF-16 by its byte-order mark). */
    static juce::String bodyText(const Response& response);
};

} // namespace vj

#pragma once

#include "vj/server/BoundedHttpRequest.h"

#include <juce_core/juce_core.h>

namespace vj
{

/** Client of the maker's remote-procedure-call service.

    One call is one HTTP POST of a URL-encoded form holding the method ("vj_m") and its
    parameters; the reply is a JSON object {"success", "returnValue", "errorMessage"}. The process
    keeps one connection state: the first call is preceded by a short probe ("chco"), and once a
    request has failed every later call fails at once without touching the network, so a computer
    without network access costs one short wait per process. The state never returns to untested.
    All requests of the process run one at a time under one lock. Calls block: make them on a
    thread of their own, never on the audio or the message thread.

    What a reply may carry is bounded here: each call ends by its time-out, waiting for the lock
    included, and at once when its thread is asked to exit; a body larger than maxReplyBytes is
    refused unread; the body is parsed by GuardedJsonReader; a version text is accepted only as
    a short version string.
*/
class VireonServer
{
public:
    enum ConnectionState
    {
        untested = 0,
        online = 1,
        failed = 2,
        timedOut = 3,
    };

    /** What the new-version check learnt; the defaults are the values before a successful reply. */
    struct NewProductVersionInfo
    {
        bool isNew = false;
        int productId = -1;
        juce::String version;
        /** The download page; empty unless the server named a link on the maker's website. */
        juce::URL url;
        juce::String changelog;
    };

    class CheckNewProductVersionTask;

    static constexpr const char* probeMethod = "chco";
    static constexpr const char* newVersionMethod = "chve";
    static constexpr const char* methodField = "vj_m";
    static constexpr int probeTimeoutMs = 5000;
    static constexpr int newVersionTimeoutMs = 15000;
    static constexpr int maxRedirects = 5;

    /** Replies are small JSON objects; a larger body is refused. */
    static constexpr int maxReplyBytes = 64 * 1024;

    /** Limits of the changelog download, which ends early as well when its thread is asked to
        exit. */
    static constexpr int changelogTimeoutMs = 5000;
    static constexpr int changelogMaxBytes = 64 * 1024;

    /** The longest version text a reply may name. */
    static constexpr int maxVersionLength = 32;

    /** What a reply body means for a call. */
    struct ReplyReading
    {
        juce::Result result;
        ConnectionState state;
    };

    /** The endpoint of the server settings. */
    VireonServer();
    explicit VireonServer(const juce::URL& endpoint);

    /** One RPC call, ended by timeoutMs (waiting for the call lock included) or when the
        calling thread is asked to exit; a stopped call leaves the connection state as it was.
        returnValue receives the reply's "returnValue" whenever the body is JSON (also when
        "success" is false) and keeps what the caller passed otherwise. */
    juce::Result call(const juce::String& method, const juce::StringPairArray& parameters,
                      juce::var& returnValue, int timeoutMs);

    /** The result and the connection state that a received body gives, and its return value
        as call() hands it over. Touches nothing else. */
    static ReplyReading readReply(const juce::String& body, juce::var& returnValue);

    /** Probes the server first while the state is untested. */
    bool isOnline();

    static bool isOnlineWithoutProbe();
    static ConnectionState getConnectionState();

    /** "<plug-in file name>/<version>, <host>, <operating system>". */
    static juce::String getUserAgentText();

    static juce::CriticalSection& getCallLock();

    /** A failed request counts as a time-out from this many milliseconds on. */
    static int getTimeoutThresholdMs(int timeoutMs);

    /** Asks whether a newer version than `version` exists ("chve"). On a newer version the reply
        holds its text, its download page and its changelog; links off the maker's website are
        ignored. The result is the call's; the changelog download never changes it. */
    juce::Result checkNewProductVersion(int productId, const juce::String& version, bool wFlag, bool bFlag,
                                        NewProductVersionInfo& reply);

    /** The running version, both flags set. */
    juce::Result checkNewProductVersion(int productId, NewProductVersionInfo& reply);

    /** Reads a "chve" return value into the reply, all but the changelog, and returns the
        changelog link to fetch (empty for none). A version that is neither missing, nor empty,
        nor a short version string means no new version. */
    static juce::URL readNewProductVersion(const juce::var& returnValue, int productId,
                                           NewProductVersionInfo& reply);

    /** Whether the text is a short version string: at most maxVersionLength characters of
        dot-separated decimal numbers, optionally followed by "-" and a tag of letters, digits
        and dots. */
    static bool isVersionText(const juce::String& text);

    /** The text at a maker's website link by a plain GET, bounded by changelogTimeoutMs and
        changelogMaxBytes; empty on any failure, for a larger text, for a link off the website,
        or once the calling thread is asked to exit. */
    static juce::String fetchChangelog(const juce::URL& link);

    static juce::String getOfflineText();
    static juce::String getNoConnectionText();
    static juce::String getTimeoutText();
    static juce::String getServerErrorText();
    static juce::String getTooLargeText();
    static juce::String getStoppedText();

private:
    /** One HTTP exchange under the call lock; the body is set when the server answered. */
    BoundedHttpRequest::Outcome performRequest_(const juce::URL& url, bool parametersInBody, int timeoutMs,
                                                juce::String& body);

    juce::URL endpoint;
    juce::String extraHeaders;
};

} // namespace vj

/*
 * Carries out one remote call at a time for the whole process and remembers whether the server
 * could be reached. A call first passes the online gate, which may send a probe, then posts its
 * fields under the shared lock, and finally turns the outcome or the reply body into a result and
 * a new connection state. The state and the lock are shared by all clients, so one client's
 * failure also takes the others offline.
 */
#include "vj/server/VireonServer.h"

#include "vj/core/base/GuardedJsonReader.h"
#include "vj/core/base/TextUtilities.h"
#include "vj/server/ServerSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace vj
{
namespace
{

// Atomic because calls on several threads write it while others read it without holding the call
// lock.
std::atomic<int> connectionState{VireonServer::untested};

void setConnectionState(VireonServer::ConnectionState state)
{
    connectionState.exchange(state);
}

juce::String getHostText()
{
    const juce::PluginHostType host;

    if (host.type != juce::PluginHostType::UnknownHost)
        return host.getHostDescription();

    // The file name only: the full path would carry the user's name to the server.
    return juce::File::getSpecialLocation(juce::File::hostApplicationPath).getFileName();
}

/** Enters the lock unless the deadline passes or the calling thread is asked to exit first. */
bool enterBefore(juce::CriticalSection& lock, double deadlineMs)
{
    // The lock is tried before the exit request and the deadline are looked at, so a free lock is
    // entered at once. Polling, rather than a plain enter, is what lets a waiting thread notice an
    // exit request.
    while (!lock.tryEnter())
    {
        if (juce::Thread::currentThreadShouldExit() || juce::Time::getMillisecondCounterHiRes() >= deadlineMs)
            return false;

        juce::Thread::sleep(BoundedHttpRequest::pollIntervalMs);
    }

    return true;
}

/** Leaves the lock that enterBefore entered. */
struct CallLockHeld
{
    // Built only after enterBefore returned true; its destructor then releases the lock on each
    // return path of the exchange.
    juce::CriticalSection& lock;

    ~CallLockHeld() { lock.exit(); }
};

} // namespace

VireonServer::VireonServer() : VireonServer(ServerSettings::getServerEndpoint()) {}

// The endpoint is copied here, so replacing it in the settings affects clients built afterwards
// and not this one. The agent text is made a single line because a line break inside a header
// would begin another header.
VireonServer::VireonServer(const juce::URL& endpointToUse)
    : endpoint(endpointToUse), extraHeaders("User-Agent: " + toSingleLine(getUserAgentText()))
{
}

juce::Result VireonServer::call(const juce::String& method, const juce::StringPairArray& parameters,
                                juce::var& returnValue, int timeoutMs)
{
    // The probe skips this gate; otherwise isOnline, which sends the probe through this same
    // method, would recurse without end. A probe called directly therefore reaches the network
    // even after an earlier failure.
    if (method != probeMethod && !isOnline())
        return juce::Result::fail(getOfflineText());

    auto fields = parameters;
    // Set after the caller's parameters are copied, so the method name wins over a parameter with
    // the same key.
    fields.set(methodField, method);

    const auto start = juce::Time::currentTimeMillis();

    auto url = endpoint;
    for (int i = 0; i < fields.size(); ++i)
        url = url.withParameter(fields.getAllKeys()[i], fields.getAllValues()[i]);

    juce::String body;

    switch (performRequest_(url, true, timeoutMs, body))
    {
    case BoundedHttpRequest::Outcome::answered:
        break;

    // A stop says nothing about the server, so the state stays as it was and later calls are not
    // forced offline.
    case BoundedHttpRequest::Outcome::stopped:
        return juce::Result::fail(getStoppedText());

    case BoundedHttpRequest::Outcome::tooLarge:
        setConnectionState(failed);
        return juce::Result::fail(getTooLargeText());

    case BoundedHttpRequest::Outcome::noConnection:
    case BoundedHttpRequest::Outcome::timedOut:
    {
        // The request's own outcome does not decide between the two states; the elapsed time does.
        // With a limit of 15000 ms, a failure after 300 ms counts as no connection and one after
        // 14500 ms as a time-out, because the threshold is 14000. Waiting for the call lock is
        // part of the elapsed time.
        const auto elapsed = static_cast<int>(juce::Time::currentTimeMillis() - start);

        if (elapsed < getTimeoutThresholdMs(timeoutMs))
        {
            setConnectionState(failed);
            return juce::Result::fail(getNoConnectionText());
        }

        setConnectionState(timedOut);
        return juce::Result::fail(getTimeoutText());
    }
    }

    const auto reading = readReply(body, returnValue);
    setConnectionState(reading.state);
    return reading.result;
}

VireonServer::ReplyReading VireonServer::readReply(const juce::String& body, juce::var& returnValue)
{
    if (body.trim().isEmpty())
        return {juce::Result::fail(getServerErrorText()), failed};

    juce::var reply;
    const auto parsed = GuardedJsonReader::parse(body, reply);

    if (parsed.failed())
        return {parsed, failed};

    // Assigned before "success" is looked at, so a refused call still hands over its value. When
    // the property is missing, the caller's old value is replaced by a void one.
    returnValue = reply.getProperty("returnValue", juce::var());

    if (static_cast<bool>(reply.getProperty("success", false)))
        return {juce::Result::ok(), online};

    // The state is online although the call failed: a server that answers with an error is
    // reachable, and later calls should still go out.
    return {juce::Result::fail(reply.getProperty("errorMessage", juce::var()).toString()), online};
}

bool VireonServer::isOnline()
{
    // If the probe is stopped, the state is still untested: this returns false, and the next
    // caller probes again.
    if (getConnectionState() == untested)
    {
        juce::var ignored;
        call(probeMethod, {}, ignored, probeTimeoutMs);
    }

    return isOnlineWithoutProbe();
}

bool VireonServer::isOnlineWithoutProbe()
{
    return getConnectionState() == online;
}

VireonServer::ConnectionState VireonServer::getConnectionState()
{
    return static_cast<ConnectionState>(connectionState.load());
}

juce::String VireonServer::getUserAgentText()
{
    return juce::File::getSpecialLocation(juce::File::currentApplicationFile).getFileName() + "/" +
           ServerSettings::productVersion + ", " + getHostText() + ", " +
           juce::SystemStats::getOperatingSystemName();
}

juce::CriticalSection& VireonServer::getCallLock()
{
    static juce::CriticalSection lock;
    return lock;
}

int VireonServer::getTimeoutThresholdMs(int timeoutMs)
{
    // Both branches give 4000 at 5000 ms, so the threshold has no jump there. Shorter limits use
    // four fifths, for example 3200 for 4000, since taking off a whole second would leave little
    // or nothing of them.
    return timeoutMs < 5000 ? timeoutMs * 4 / 5 : timeoutMs - 1000;
}

juce::String VireonServer::getOfflineText()
{
    return "A network problem has been detected before, working in offline mode to avoid performance "
           "degradation";
}

juce::String VireonServer::getNoConnectionText()
{
    return "No connection\nCheck that your internet connection is working\nand that the " +
           ServerSettings::getServerWebsiteHost() + " website is reachable.";
}

juce::String VireonServer::getTimeoutText()
{
    return "Connection timeout";
}

juce::String VireonServer::getTooLargeText()
{
    return "The reply is larger than " + juce::String(maxReplyBytes) + " bytes";
}

juce::String VireonServer::getStoppedText()
{
    return "The request was stopped";
}

juce::String VireonServer::getServerErrorText()
{
    return juce::String("Server error. This condition is being reported to ") + ServerSettings::makerName +
           ". It will be fixed as soon as possible!";
}

BoundedHttpRequest::Outcome VireonServer::performRequest_(const juce::URL& url, bool parametersInBody,
                                                          int timeoutMs, juce::String& body)
{
    // Fixed before the lock is waited for, so that waiting and request share one limit: after 2000
    // ms in the queue, a 15000 ms call has about 13000 ms left for the network.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    if (!enterBefore(getCallLock(), deadline))
        return juce::Thread::currentThreadShouldExit() ? BoundedHttpRequest::Outcome::stopped
                                                       : BoundedHttpRequest::Outcome::timedOut;

    const CallLockHeld held{getCallLock()};

    if (!ServerSettings::mayConnectTo(url))
        return BoundedHttpRequest::Outcome::noConnection;

    BoundedHttpRequest::Options options;
    options.postParameters = parametersInBody;
    options.extraHeaders = extraHeaders;
    options.timeoutMs = static_cast<int>(deadline - juce::Time::getMillisecondCounterHiRes());
    options.maxBodyBytes = static_cast<size_t>(maxReplyBytes);
    options.maxRedirects = maxRedirects;
    options.protocols = ServerSettings::getAcceptedProtocols();

    const auto response = BoundedHttpRequest::perform(url, options);

    // For other outcomes the caller's text is left untouched, and call returns before reading it.
    if (response.outcome == BoundedHttpRequest::Outcome::answered)
        body = BoundedHttpRequest::bodyText(response);

    return response.outcome;
}

} // namespace vj

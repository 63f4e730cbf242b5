#include "vj/server/VireonServer.h"

#include "vj/core/base/TextUtilities.h"
#include "vj/server/ServerSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace vj
{
namespace
{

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

/** Whether arrays and objects nest deeper than the limit anywhere in the JSON text. JUCE's parser
    recurses once per level, so a reply of a million opening brackets would overflow the stack of
    the thread that reads it. */
bool nestsDeeperThan(const juce::String& json, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    for (auto c : json)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return true;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return false;
}

} // namespace

VireonServer::VireonServer() : VireonServer(ServerSettings::getServerEndpoint()) {}

VireonServer::VireonServer(const juce::URL& endpointToUse)
    : endpoint(endpointToUse), extraHeaders("User-Agent: " + toSingleLine(getUserAgentText()))
{
}

juce::Result VireonServer::call(const juce::String& method, const juce::StringPairArray& parameters,
                                juce::var& returnValue, int timeoutMs)
{
    if (method != probeMethod && !isOnline())
        return juce::Result::fail(getOfflineText());

    auto fields = parameters;
    fields.set(methodField, method);

    const auto start = juce::Time::currentTimeMillis();

    auto url = endpoint;
    for (int i = 0; i < fields.size(); ++i)
        url = url.withParameter(fields.getAllKeys()[i], fields.getAllValues()[i]);

    juce::String body;
    const auto request = performRequest_(url, true, timeoutMs, body);

    if (request.failed())
    {
        const auto elapsed = static_cast<int>(juce::Time::currentTimeMillis() - start);

        if (elapsed < getTimeoutThresholdMs(timeoutMs))
        {
            setConnectionState(failed);
            return request;
        }

        setConnectionState(timedOut);
        return juce::Result::fail(getTimeoutText());
    }

    if (body.trim().isEmpty())
    {
        setConnectionState(failed);
        return juce::Result::fail(getServerErrorText());
    }

    juce::var reply;
    const auto parsed = nestsDeeperThan(body, maxReplyDepth) ? juce::Result::fail(getTooDeepText())
                                                             : juce::JSON::parse(body, reply);

    if (parsed.failed())
    {
        setConnectionState(failed);
        return parsed;
    }

    setConnectionState(online);
    returnValue = reply.getProperty("returnValue", juce::var());

    if (static_cast<bool>(reply.getProperty("success", false)))
        return juce::Result::ok();

    return juce::Result::fail(reply.getProperty("errorMessage", juce::var()).toString());
}

bool VireonServer::isOnline()
{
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

juce::String VireonServer::getTooDeepText()
{
    return "The reply nests deeper than " + juce::String(maxReplyDepth) + " levels";
}

juce::String VireonServer::getServerErrorText()
{
    return juce::String("Server error. This condition is being reported to ") + ServerSettings::makerName +
           ". It will be fixed as soon as possible!";
}

juce::Result VireonServer::performRequest_(const juce::URL& url, bool parametersInBody, int timeoutMs,
                                           juce::String& body)
{
    const juce::ScopedLock sl(getCallLock());

    if (!ServerSettings::mayConnectTo(url))
        return juce::Result::fail(getNoConnectionText());

    const auto handling =
        parametersInBody ? juce::URL::ParameterHandling::inPostData : juce::URL::ParameterHandling::inAddress;
    auto stream = url.createInputStream(juce::URL::InputStreamOptions(handling)
                                            .withExtraHeaders(extraHeaders)
                                            .withConnectionTimeoutMs(timeoutMs));

    if (stream == nullptr)
        return juce::Result::fail(getNoConnectionText());

    body = stream->readEntireStreamAsString();
    return juce::Result::ok();
}

} // namespace vj

// libFuzzer target: every input is the body of a server reply, read as the server client reads it
// and, when it parses, as the new-version check reads its return value; the same text is then read
// as a stored preference value.

#include "FuzzSupport.h"

#include "vj/core/base/GuardedJsonReader.h"
#include "vj/server/BoundedHttpRequest.h"
#include "vj/server/ServerSettings.h"
#include "vj/server/VireonServer.h"

namespace
{

using vj::VireonServer;
using vj::fuzz::requireThat;

int depthOf(const juce::var& value)
{
    int deepest = 0;

    if (const auto* array = value.getArray())
    {
        for (const auto& item : *array)
            deepest = std::max(deepest, depthOf(item));
    }
    else if (auto* object = value.getDynamicObject())
    {
        for (const auto& property : object->getProperties())
            deepest = std::max(deepest, depthOf(property.value));
    }
    else
    {
        return 0;
    }

    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vj::BoundedHttpRequest::Response response;
    response.outcome = vj::BoundedHttpRequest::Outcome::answered;
    response.body.append(data, size);
    const auto body = vj::BoundedHttpRequest::bodyText(response);

    // A body that does not parse leaves the caller's return value alone.
    juce::var returnValue("kept");
    const auto reading = VireonServer::readReply(body, returnValue);
    requireThat(reading.state == VireonServer::online || reading.state == VireonServer::failed);
    requireThat(reading.state == VireonServer::online || returnValue.toString() == "kept");

    VireonServer::NewProductVersionInfo reply;
    const auto changelogLink = VireonServer::readNewProductVersion(returnValue, 3017, reply);
    if (reply.isNew)
    {
        requireThat(reply.version.isEmpty() || VireonServer::isVersionText(reply.version));
        requireThat(reply.version.length() <= VireonServer::maxVersionLength);
        requireThat(reply.url.isEmpty() || vj::ServerSettings::isMakerWebsiteLink(reply.url));
        requireThat(reply.productId == 3017);
    }
    else
    {
        requireThat(reply.version.isEmpty() && reply.url.isEmpty() && reply.productId == -1);
        requireThat(changelogLink.isEmpty());
    }

    // The preference path writes back what it read.
    juce::JSON::toString(vj::GuardedJsonReader::parseValue(body));

    // Whatever the reader lets through nests no deeper than the limit it was given.
    if (vj::GuardedJsonReader::findHazard(body, 4).isEmpty())
    {
        juce::var parsed;
        if (juce::JSON::parse(body, parsed).wasOk())
            requireThat(depthOf(parsed) <= 4);
        requireThat(depthOf(juce::JSON::fromString(body)) <= 4);
    }

    return 0;
}

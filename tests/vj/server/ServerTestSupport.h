#pragma once

#include "StandInServer.h"

#include "vj/server/ServerSettings.h"

#include <gtest/gtest.h>

/** A stand-in server that the server settings point at for the length of a test. */
class StandInServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vj::ServerSettings::setServerEndpointForTesting(server.getEndpoint()));
    }
    void TearDown() override { vj::ServerSettings::setServerEndpointForTesting({}); }

    static juce::var parseJson(const juce::String& text) { return juce::JSON::parse(text); }

    void answerProbe() { server.answerMethod("chco", {200, StandInServer::envelope(true, {})}); }

    StandInServer server;
};

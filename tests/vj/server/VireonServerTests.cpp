#include "FreshProcess.h"
#include "ServerTestSupport.h"

#include "vj/server/VireonServer.h"

using vj::VireonServer;

namespace
{

struct ReplyCase
{
    const char* name;
    StandInServer::Answer answer;
    bool succeeds;
    /** Empty: the text of JUCE's JSON parser for the body. */
    juce::String resultText;
    VireonServer::ConnectionState state;
    /** The return value afterwards; the caller passed "kept". */
    juce::var returnValue;
};

void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

const juce::var kept{"kept"};

const ReplyCase replyCases[] = {
    {"SuccessHandsOverTheReturnValue",
     {200, StandInServer::envelope(true, juce::JSON::parse("{\"new\": false}"))},
     true,
     "",
     VireonServer::online,
     juce::JSON::parse("{\"new\": false}")},
    {"SuccessWithoutReturnValueLeavesItVoid",
     {200, "{\"success\": true}"},
     true,
     "",
     VireonServer::online,
     {}},
    {"UnsuccessfulReplyGivesItsErrorMessageAndItsReturnValue",
     {200, StandInServer::envelope(false, 7, "Unknown product")},
     false,
     "Unknown product",
     VireonServer::online,
     7},
    {"UnsuccessfulReplyWithoutMessageIsAnUnknownError",
     {200, "{\"success\": false}"},
     false,
     "Unknown Error",
     VireonServer::online,
     {}},
    {"ReplyWithoutSuccessFieldIsAnUnknownError",
     {200, "{\"returnValue\": 1}"},
     false,
     "Unknown Error",
     VireonServer::online,
     1},
    {"EmptyBodyIsAServerError",
     {200, ""},
     false,
     VireonServer::getServerErrorText(),
     VireonServer::failed,
     kept},
    {"WhiteSpaceBodyIsAServerError",
     {200, " \r\n\t \n"},
     false,
     VireonServer::getServerErrorText(),
     VireonServer::failed,
     kept},
    {"BodyThatIsNotJsonGivesTheParserText",
     {200, "<html>Not here</html>"},
     false,
     {},
     VireonServer::failed,
     kept},
    {"ErrorPageIsReadAsABodyThatIsNotJson", {500, "Internal error"}, false, {}, VireonServer::failed, kept},
    {"DeeplyNestedReplyIsRefusedUnparsed",
     {200, juce::String::repeatedString("[", 100000) + juce::String::repeatedString("]", 100000)},
     false,
     VireonServer::getTooDeepText(),
     VireonServer::failed,
     kept},
    {"BracketsInsideTextsDoNotCountAsNesting",
     {200, "{\"success\": false, \"errorMessage\": \"" + juce::String::repeatedString("[{", 500) + "\\\"\"}"},
     false,
     juce::String::repeatedString("[{", 500) + "\"",
     VireonServer::online,
     {}},
};

} // namespace

class ServerReplies : public StandInServerTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(ServerReplies, AreTurnedIntoResultStateAndReturnValue)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    const auto& c = GetParam();
    answerProbe();
    server.answerMethod("chve", c.answer);

    VireonServer client;
    juce::var returnValue("kept");
    const auto result = client.call("chve", {}, returnValue, 5000);

    EXPECT_EQ(result.wasOk(), c.succeeds);
    juce::var ignored;
    const auto expectedText = c.resultText.isNotEmpty() || c.succeeds
                                  ? c.resultText
                                  : juce::JSON::parse(c.answer.body, ignored).getErrorMessage();
    EXPECT_EQ(result.getErrorMessage(), expectedText);
    EXPECT_EQ(VireonServer::getConnectionState(), c.state);
    EXPECT_EQ(juce::JSON::toString(returnValue, true), juce::JSON::toString(c.returnValue, true));
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerReplies, ::testing::ValuesIn(replyCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ServerCalls = StandInServerTest;

TEST_F(ServerCalls, PostTheMethodAndParametersAsAFormWithTheUserAgent)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    answerProbe();
    server.answerMethod("chve", {200, StandInServer::envelope(true, {})});

    juce::StringPairArray parameters;
    parameters.set("i", "3017");
    parameters.set("VJ_M", "replaced");
    parameters.set("text", "a b&c=d/e");

    VireonServer client;
    juce::var returnValue;
    ASSERT_TRUE(client.call("chve", parameters, returnValue, 5000).wasOk());

    const auto requests = server.getRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].form["vj_m"], "chco");

    const auto& request = requests[1];
    EXPECT_EQ(request.httpMethod, "POST");
    EXPECT_EQ(request.path, "/api/rpc2.php");
    EXPECT_EQ(request.headers["User-Agent"], VireonServer::getUserAgentText());
    EXPECT_TRUE(request.headers["Content-Type"].startsWith("application/x-www-form-urlencoded"));
    EXPECT_EQ(request.form.size(), 3);
    EXPECT_EQ(request.form["vj_m"], "chve");
    EXPECT_EQ(request.form["i"], "3017");
    EXPECT_EQ(request.form["text"], "a b&c=d/e");
}

TEST_F(ServerCalls, FirstCallThatFindsNoServerProbesOnceAndWorksOfflineFromThenOn)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    server.answerMethod("chco", {200, {}, 0, true});
    server.answerMethod("chve", {200, StandInServer::envelope(true, {})});

    VireonServer client;
    juce::var returnValue;
    for (int call = 0; call < 2; ++call)
    {
        const auto result = client.call("chve", {}, returnValue, 5000);
        EXPECT_EQ(result.getErrorMessage(), VireonServer::getOfflineText());
    }

    EXPECT_EQ(VireonServer::getConnectionState(), VireonServer::failed);
    EXPECT_FALSE(client.isOnline());
    const auto requests = server.getRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].form["vj_m"], "chco");
}

TEST_F(ServerCalls, RefusedConnectionNamesTheWebsiteAndTheProbeIsStillSentOffline)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    server.refuseConnections();

    VireonServer client;
    juce::var returnValue;
    const auto result = client.call("chco", {}, returnValue, 5000);
    EXPECT_EQ(
        result.getErrorMessage(),
        "No connection\nCheck that your internet connection is working\nand that the 127.0.0.1 website is "
        "reachable.");
    EXPECT_EQ(VireonServer::getConnectionState(), VireonServer::failed);

    // Offline now: an ordinary method never reaches the network, the probe method does.
    EXPECT_EQ(client.call("chve", {}, returnValue, 5000).getErrorMessage(), VireonServer::getOfflineText());
    EXPECT_EQ(client.call("chco", {}, returnValue, 5000).getErrorMessage(), result.getErrorMessage());
}

TEST_F(ServerCalls, AnswerLaterThanTheTimeoutIsAConnectionTimeoutAndLatchesOffline)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    answerProbe();
    server.answerMethod("chve", {200, StandInServer::envelope(true, {}), 4000});

    VireonServer client;
    juce::var returnValue("kept");
    const auto result = client.call("chve", {}, returnValue, 1000);

    EXPECT_EQ(result.getErrorMessage(), "Connection timeout");
    EXPECT_EQ(VireonServer::getConnectionState(), VireonServer::timedOut);
    EXPECT_EQ(returnValue.toString(), "kept");
    EXPECT_FALSE(client.isOnline());
    EXPECT_EQ(client.call("chve", {}, returnValue, 1000).getErrorMessage(), VireonServer::getOfflineText());
    EXPECT_EQ(server.countRequests("chve"), 1);
}

TEST(ServerTimeouts, CountFromFourFifthsBelowFiveSecondsAndFromOneSecondBeforeTheEndAbove)
{
    const struct
    {
        int timeoutMs;
        int thresholdMs;
    } cases[] = {{15000, 14000}, {5000, 4000}, {4000, 3200}, {1000, 800}, {4999, 3999}, {0, 0}};

    for (const auto& c : cases)
        EXPECT_EQ(VireonServer::getTimeoutThresholdMs(c.timeoutMs), c.thresholdMs) << c.timeoutMs;
}

TEST(ServerUserAgent, NamesThePluginFileTheVersionTheHostFileAndTheSystemWithoutFolders)
{
    const auto self = juce::File::getSpecialLocation(juce::File::currentApplicationFile);
    const auto host = juce::File::getSpecialLocation(juce::File::hostApplicationPath);

    EXPECT_EQ(VireonServer::getUserAgentText(), self.getFileName() + "/1.0.1, " + host.getFileName() + ", " +
                                                    juce::SystemStats::getOperatingSystemName());
    EXPECT_FALSE(VireonServer::getUserAgentText().contains(self.getParentDirectory().getFullPathName()));
}

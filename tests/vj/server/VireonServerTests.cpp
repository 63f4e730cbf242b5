#include "FreshProcess.h"
#include "ServerTestSupport.h"
#include "SmallStack.h"

#include "vj/core/base/GuardedJsonReader.h"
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

// GoogleTest finds this overload by its name and prints the case with it in failure messages;
// otherwise it would dump the bytes of the struct.
void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Has to stand before replyCases, which copies it while the globals of this file are initialised
// from top to bottom.
const juce::var kept{"kept"};

/** The text followed by blanks up to the size in bytes. */
juce::String paddedTo(const juce::String& text, int bytes)
{
    // Counts UTF-8 bytes, since the limit under test is one of bytes. The text must not be longer
    // than the size asked for. Blanks after the closing brace leave the JSON valid, so only the
    // size decides the outcome.
    return text + juce::String::repeatedString(" ", bytes - static_cast<int>(text.getNumBytesAsUTF8()));
}

/** A successful envelope whose return value opens with the prefix and then nests 20,000 levels,
    within the body limit. */
juce::String deepReply(const juce::String& prefix, const juce::String& suffix)
{
    // The suffix has to close what the prefix opens: "['\"', " goes with "]", which puts the deep
    // part second in an outer array.
    return "{\"success\": true, \"returnValue\": " + prefix + juce::String::repeatedString("[", 20000) +
           juce::String::repeatedString("]", 20000) + suffix + "}";
}

// The answer's fields are status, body, delay, hang-up, rate and missing length, in that order.
// Three outcomes recur. A parsed reply makes the state online and replaces the return value, even
// when it reports no success. A body that is empty, too large, too deep or not JSON makes the
// state failed and leaves "kept" alone. The HTTP status does not decide: the 500 page fails
// because its body is no JSON. A failing row with an empty text expects the message of JUCE's
// parser.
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
     {200, deepReply("[", "")},
     false,
     vj::GuardedJsonReader::findHazard(deepReply("[", "")),
     VireonServer::failed,
     kept},
    {"DeepReplyAfterADoubleQuoteInSingleQuotesIsRefusedUnparsed",
     {200, deepReply("['\"', ", "]")},
     false,
     vj::GuardedJsonReader::findHazard(deepReply("['\"', ", "]")),
     VireonServer::failed,
     kept},
    {"DeepReplyAfterAQuotedRunOfClosersIsRefusedUnparsed",
     {200, deepReply("['" + juce::String::repeatedString("]", 10000) + "', ", "]")},
     false,
     vj::GuardedJsonReader::findHazard(
         deepReply("['" + juce::String::repeatedString("]", 10000) + "', ", "]")),
     VireonServer::failed,
     kept},
    {"BodyAtTheSizeLimitIsRead",
     {200, paddedTo(StandInServer::envelope(true, 1), VireonServer::maxReplyBytes)},
     true,
     "",
     VireonServer::online,
     1},
    {"BodyOneBytePastTheSizeLimitIsRefusedUnread",
     {200, paddedTo(StandInServer::envelope(true, 1), VireonServer::maxReplyBytes + 1)},
     false,
     VireonServer::getTooLargeText(),
     VireonServer::failed,
     kept},
    {"HugeBodyWithoutALengthIsRefusedAtTheSizeLimit",
     {200, paddedTo(StandInServer::envelope(true, 1), 8 * 1024 * 1024), 0, false, 0, true},
     false,
     VireonServer::getTooLargeText(),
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
    // Without an answer to the probe the client would go offline and "chve" would not be sent.
    answerProbe();
    server.answerMethod("chve", c.answer);

    VireonServer client;
    // A marker that tells an untouched return value from one that was set to void.
    juce::var returnValue("kept");
    auto result = juce::Result::ok();
    // On a small stack, recursion through 20,000 levels would run out of room, so the deep cases
    // also show that no parser descended into them.
    ASSERT_TRUE(runOnSmallStack([&] { result = client.call("chve", {}, returnValue, 5000); }));

    EXPECT_EQ(result.wasOk(), c.succeeds);
    juce::var ignored;
    // A succeeding row takes its empty text literally; a failing one with an empty text gets the
    // parser's own message for the same body, so the test does not depend on JUCE's wording.
    const auto expectedText = c.resultText.isNotEmpty() || c.succeeds
                                  ? c.resultText
                                  : juce::JSON::parse(c.answer.body, ignored).getErrorMessage();
    EXPECT_EQ(result.getErrorMessage(), expectedText);
    EXPECT_EQ(VireonServer::getConnectionState(), c.state);
    // Objects in a juce::var compare by identity, so two equal replies parsed separately would
    // differ; their JSON text is compared instead.
    EXPECT_EQ(juce::JSON::toString(returnValue, true), juce::JSON::toString(c.returnValue, true));
}

// The names become part of the test names, so they must be unique and free of blanks and
// punctuation.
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
    // StringPairArray ignores case in its keys by default, so this key and "vj_m" are the same
    // entry. The method name must win: three fields arrive, not four, and "vj_m" holds "chve".
    parameters.set("VJ_M", "replaced");
    // Blank, ampersand, equals sign and slash would break the form or change in it if they were
    // not escaped.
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

    // The fourth field is hangUp: the server takes the probe and closes the connection without an
    // answer.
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
    // One request for two calls: the first sent the probe alone, the second nothing.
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
    // The same text as at first, not the offline text, shows that the probe method tried the
    // network again.
    EXPECT_EQ(client.call("chco", {}, returnValue, 5000).getErrorMessage(), result.getErrorMessage());
}

TEST_F(ServerCalls, AnswerLaterThanTheTimeoutIsAConnectionTimeoutAndLatchesOffline)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    answerProbe();
    // The answer comes after 4,000 ms, well past the 1,000 ms that the call allows.
    server.answerMethod("chve", {200, StandInServer::envelope(true, {}), 4000});

    VireonServer client;
    juce::var returnValue("kept");
    const auto result = client.call("chve", {}, returnValue, 1000);

    EXPECT_EQ(result.getErrorMessage(), "Connection timeout");
    EXPECT_EQ(VireonServer::getConnectionState(), VireonServer::timedOut);
    EXPECT_EQ(returnValue.toString(), "kept");
    EXPECT_FALSE(client.isOnline());
    EXPECT_EQ(client.call("chve", {}, returnValue, 1000).getErrorMessage(), VireonServer::getOfflineText());
    // The second call ended offline, so the server still counts only the first.
    EXPECT_EQ(server.countRequests("chve"), 1);
}

TEST_F(ServerCalls, SlowBodyEndsAtTheTimeoutOfTheWholeCallAndLatchesOffline)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    // 4,000 bytes at 200 bytes per second: faster than any minimum speed a stream would ask for,
    // and 20 s in all.
    answerProbe();
    server.answerMethod("chve", {200, paddedTo(StandInServer::envelope(true, {}), 4000), 0, false, 200});

    VireonServer client;
    juce::var returnValue("kept");
    // The measured time includes the probe, which the call sends first.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto result = client.call("chve", {}, returnValue, 2000);
    const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_LT(elapsedMs, 2000 + 500);
    EXPECT_EQ(result.getErrorMessage(), VireonServer::getTimeoutText());
    EXPECT_EQ(VireonServer::getConnectionState(), VireonServer::timedOut);
    EXPECT_EQ(returnValue.toString(), "kept");
}

namespace
{

/** A call on a thread of its own, as the update check makes it. */
class CallingThread : public juce::Thread
{
public:
    CallingThread(const juce::String& methodToCall, int timeoutMsToUse)
        : juce::Thread("calling"), method(methodToCall), timeoutMs(timeoutMsToUse)
    {
    }
    // Waits without limit, because run() uses the members and must have ended before they are
    // destroyed.
    ~CallingThread() override { stopThread(-1); }

    void run() override
    {
        juce::var returnValue;
        // The result is written before done is signalled; a test may read it only after waiting
        // for done.
        result = VireonServer().call(method, {}, returnValue, timeoutMs);
        done.signal();
    }

    const juce::String method;
    const int timeoutMs;
    juce::Result result = juce::Result::ok();
    juce::WaitableEvent done;
};

} // namespace

TEST_F(ServerCalls, ExitRequestEndsASlowReadAtOnceAndLeavesTheStateAsItWas)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    answerProbe();
    server.answerMethod("chve", {200, paddedTo(StandInServer::envelope(true, {}), 4000), 0, false, 200});

    CallingThread caller("chve", 15000);
    caller.startThread();
    // The second request is "chve" itself. The pause after it lets the client get into the slow
    // body, which would take 20 s in all, so neither its end nor the 15 s timeout can explain a
    // quick return.
    ASSERT_TRUE(server.waitForRequests(2, 5000));
    juce::Thread::sleep(300);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    caller.signalThreadShouldExit();
    ASSERT_TRUE(caller.done.wait(2000));
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 250.0);

    EXPECT_EQ(caller.result.getErrorMessage(), VireonServer::getStoppedText());
    // The probe made the state online, and a requested stop is no sign of a bad connection.
    EXPECT_EQ(VireonServer::getConnectionState(), VireonServer::online);
}

TEST_F(ServerCalls, CallWaitingForTheLockEndsByItsOwnTimeout)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    answerProbe();
    server.answerMethod("chve", {200, StandInServer::envelope(true, {}), 10000});

    CallingThread slow("chve", 15000);
    slow.startThread();
    // Once the server has the second request, the slow call is under way and holds the lock that
    // the next one has to wait for.
    ASSERT_TRUE(server.waitForRequests(2, 5000));

    CallingThread waiting("chve", 1000);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    waiting.startThread();
    ASSERT_TRUE(waiting.done.wait(3000));
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 1000 + 500.0);
    EXPECT_EQ(waiting.result.getErrorMessage(), VireonServer::getTimeoutText());
    // The waiting call gave up before it sent anything.
    EXPECT_EQ(server.countRequests("chve"), 1);

    // Ends the slow call now instead of after its 10 s delay.
    slow.signalThreadShouldExit();
    EXPECT_TRUE(slow.done.wait(2000));
}

TEST(ServerTimeouts, CountFromFourFifthsBelowFiveSecondsAndFromOneSecondBeforeTheEndAbove)
{
    // From 5,000 ms up the threshold is the timeout less 1,000; below that it is four fifths,
    // rounded down: 4,999 * 4 / 5 = 3,999. Both rules give 4,000 at 5,000, so there is no jump.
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
    // The folder may hold a user name, so no part of the path before the file name may be sent.
    EXPECT_FALSE(VireonServer::getUserAgentText().contains(self.getParentDirectory().getFullPathName()));
}

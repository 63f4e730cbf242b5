#include "DialogTestSupport.h"
#include "FreshProcess.h"
#include "NamedPipe.h"
#include "ServerTestSupport.h"

#include "vj/core/base/Folders.h"
#include "vj/server/CheckNewProductVersionTask.h"
#include "vj/server/NewVersionCheck.h"
#include "vj/server/VersionCheckRecord.h"

using vj::NewVersionCheck;
using vj::VireonServer;
using Outcome = vj::NewVersionCheck::Outcome;

namespace
{

juce::var makeObject(std::initializer_list<std::pair<const char*, juce::var>> fields)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [name, value] : fields)
        object->setProperty(name, value);
    return juce::var(object);
}

/** Whether a thread of this process carries the name (Linux keeps up to 15 characters). */
bool hasThreadNamed(const juce::String& name)
{
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
        if (task.getChildFile("comm").loadFileAsString().trim() == name)
            return true;
    return false;
}

juce::String recordXml(std::initializer_list<std::pair<const char*, juce::String>> values)
{
    juce::XmlElement root("PROPERTIES");
    for (const auto& [name, value] : values)
    {
        auto* element = root.createNewChildElement("VALUE");
        element->setAttribute("name", name);
        element->setAttribute("val", value);
    }
    return root.toString();
}

} // namespace

class NewVersionCheckTest : public StandInServerTest
{
protected:
    void SetUp() override
    {
        StandInServerTest::SetUp();
        answerProbe();
        record =
            vj::getUserApplicationDataRoot().getChildFile("versioncheck-" + juce::Uuid().toString() + ".xml");
        record.getParentDirectory().createDirectory();
        args.productId = 3017;
        args.propertiesFile = record;
        args.launcher = &launcher;
    }

    void TearDown() override
    {
        dismissNewVersionDialogs();
        StandInServerTest::TearDown();
    }

    /** Answers "chve" with a successful reply carrying the given return value. */
    void offer(const juce::var& returnValue)
    {
        server.answerMethod("chve", {200, StandInServer::envelope(true, returnValue)});
    }

    void offerVersion(const juce::String& version)
    {
        offer(makeObject({{"new", true}, {"version", version}, {"url", server.getLink("/download")}}));
    }

    juce::File record;
    vj::LambdaThreadLauncher launcher;
    vj::NewVersionAvailableComponent::EnterModalArgs args;
};

//==============================================================================
namespace
{

struct RecordCase
{
    const char* name;
    const char* offeredVersion;
    /** The record before the check; empty: no file. */
    std::function<juce::String()> recordText;
    Outcome outcome;
    /** Whether the settings reader refuses the record and moves it aside. */
    bool refused = false;
};

void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

juce::String inOneSecond()
{
    return juce::String(juce::Time::currentTimeMillis() + 1000);
}

juce::String aSecondAgo()
{
    return juce::String(juce::Time::currentTimeMillis() - 1000);
}

const RecordCase recordCases[] = {
    {"NoRecordAsks", "2.0", [] { return juce::String(); }, Outcome::dialogQueued},
    {"SkippedVersionIsNotOffered", "2.0",
     [] {
         return recordXml({{"nextUpdateFrom_1.0.1_To_2.0", "-1"}});
     },
     Outcome::notDue},
    {"SkippingAnotherVersionStillOffersThisOne", "2.0",
     [] {
         return recordXml({{"nextUpdateFrom_1.0.1_To_1.9", "-1"}});
     },
     Outcome::dialogQueued},
    {"ReminderOneSecondAheadWaits", "2.0",
     [] {
         return recordXml({{"nextUpdateFrom_1.0.1_To_2.0", inOneSecond()}});
     },
     Outcome::notDue},
    {"ReminderInThePastAsks", "2.0",
     [] {
         return recordXml({{"nextUpdateFrom_1.0.1_To_2.0", aSecondAgo()}});
     },
     Outcome::dialogQueued},
    {"NonNumericValueAsks", "2.0",
     [] {
         return recordXml({{"nextUpdateFrom_1.0.1_To_2.0", "soon"}});
     },
     Outcome::dialogQueued},
    {"DamagedRecordCountsAsAbsent", "2.0", [] { return juce::String("<PROPERTIES><VALUE name=\"nextUpd"); },
     Outcome::dialogQueued, true},
    {"EmptyVersionUsesTheBareKey", "",
     [] {
         return recordXml({{"nextUpdateFrom_1.0.1_To_", "-1"}});
     },
     Outcome::notDue},
};

} // namespace

class NewVersionCheckRecords : public NewVersionCheckTest, public ::testing::WithParamInterface<RecordCase>
{
};

TEST_P(NewVersionCheckRecords, DecideWhetherTheOfferedVersionIsShownAndAreNeverWritten)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    const auto& c = GetParam();
    const auto before = c.recordText();
    if (before.isNotEmpty())
    {
        ASSERT_TRUE(record.replaceWithText(before));
    }
    offerVersion(c.offeredVersion);

    juce::Component editor;
    args.parentComponent = &editor;
    EXPECT_EQ(NewVersionCheck(args).run(), c.outcome);

    const auto shown = pumpUntil([] { return findNewVersionDialog() != nullptr; }, 1000);
    EXPECT_EQ(shown, c.outcome == Outcome::dialogQueued);
    const auto aside = record.getSiblingFile(record.getFileName() + ".refused");
    EXPECT_EQ(record.existsAsFile(), before.isNotEmpty() && !c.refused);
    EXPECT_EQ(aside.existsAsFile(), c.refused);
    if (before.isNotEmpty())
    {
        EXPECT_EQ((c.refused ? aside : record).loadFileAsString(), before);
    }
    aside.deleteFile();
}

INSTANTIATE_TEST_SUITE_P(Cases, NewVersionCheckRecords, ::testing::ValuesIn(recordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewVersionCheckTest, RecordThatIsANamedPipeCountsAsAbsentAndTheUnloadReturns)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    const vj::test::NamedPipe pipe(record);
    ASSERT_TRUE(pipe.wasCreated());
    offerVersion("2.0");
    juce::Component editor;
    args.parentComponent = &editor;

    // The last instance goes while the check runs: the launcher waits for the check to end.
    EXPECT_TRUE(pipe.returnsWithin(10000,
                                   [&]
                                   {
                                       vj::LambdaThreadLauncher unloading;
                                       args.launcher = &unloading;
                                       NewVersionCheck::launch(args);
                                       ASSERT_TRUE(server.waitForRequests(2, 5000));
                                       // The check reads the record once the server has answered.
                                       for (int i = 0; i < 200 && hasThreadNamed(NewVersionCheck::threadName);
                                            ++i)
                                           juce::Thread::sleep(10);
                                   }));
    EXPECT_FALSE(hasThreadNamed(NewVersionCheck::threadName));

    const auto aside = record.getSiblingFile(record.getFileName() + ".refused");
    EXPECT_TRUE(aside.exists());
    EXPECT_FALSE(record.exists());
    aside.deleteFile();
}

//==============================================================================
TEST_F(NewVersionCheckTest, SendsTheProductTheVersionTheSystemAndFileNamesOnly)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    offer(makeObject({{"new", false}}));
    VireonServer::NewProductVersionInfo reply;
    ASSERT_TRUE(VireonServer().checkNewProductVersion(3017, reply).wasOk());

    ASSERT_EQ(server.countRequests("chve"), 1);
    const auto form = server.getRequests().back().form;
    const auto plugin = juce::File::getSpecialLocation(juce::File::currentApplicationFile);
    const auto host = juce::File::getSpecialLocation(juce::File::hostApplicationPath);

    EXPECT_EQ(form.getAllKeys().joinIntoString(","), "i,v,w,b,o,pp,hp,vj_m");
    EXPECT_EQ(form["i"], "3017");
    EXPECT_EQ(form["v"], "1.0.1");
    EXPECT_EQ(form["w"], "1");
    EXPECT_EQ(form["b"], "1");
    EXPECT_EQ(form["o"], juce::SystemStats::getOperatingSystemName());
    EXPECT_EQ(form["pp"], plugin.getFileName());
    EXPECT_EQ(form["hp"], host.getFileName());
}

TEST_F(NewVersionCheckTest, NewerVersionIsReadWithItsDownloadPageAndChangelog)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    offer(makeObject({{"new", true},
                      {"version", "2.0"},
                      {"url", server.getLink("/download/2.0")},
                      {"changelogUrl", server.getLink("/changelog.txt")}}));
    server.answerGet("/changelog.txt", {200, "Faster meters.\nFixed presets."});

    VireonServer::NewProductVersionInfo reply;
    ASSERT_TRUE(VireonServer().checkNewProductVersion(3017, reply).wasOk());

    EXPECT_TRUE(reply.isNew);
    EXPECT_EQ(reply.productId, 3017);
    EXPECT_EQ(reply.version, "2.0");
    EXPECT_EQ(reply.url.toString(true), server.getLink("/download/2.0"));
    EXPECT_EQ(reply.changelog, "Faster meters.\nFixed presets.");
    EXPECT_EQ(vj::makeNextUpdateKey(reply), "nextUpdateFrom_1.0.1_To_2.0");

    const auto changelogRequest = server.getRequests().back();
    EXPECT_EQ(changelogRequest.httpMethod, "GET");
    EXPECT_NE(changelogRequest.headers["User-Agent"], VireonServer::getUserAgentText());
}

TEST_F(NewVersionCheckTest, NoNewerVersionLeavesTheReplyAtItsDefaults)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    offer(makeObject({{"new", false}, {"version", "2.0"}, {"url", server.getLink("/download")}}));
    VireonServer::NewProductVersionInfo reply;
    reply.version = "stale";
    ASSERT_TRUE(VireonServer().checkNewProductVersion(3017, reply).wasOk());

    EXPECT_FALSE(reply.isNew);
    EXPECT_EQ(reply.productId, -1);
    EXPECT_TRUE(reply.version.isEmpty());
    EXPECT_TRUE(reply.url.isEmpty());
    EXPECT_EQ(NewVersionCheck(args).run(), Outcome::noNewVersion);
    EXPECT_FALSE(record.exists());
}

TEST_F(NewVersionCheckTest, LinksOffTheMakersWebsiteAreNeitherKeptNorFetched)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    offer(makeObject(
        {{"new", true},
         {"version", "2.0"},
         {"url", "https://downloads.example.org/setup.exe"},
         {"changelogUrl", "http://127.0.0.1:" + juce::String(server.getPort()) + "@example.org/log"}}));

    VireonServer::NewProductVersionInfo reply;
    ASSERT_TRUE(VireonServer().checkNewProductVersion(3017, reply).wasOk());

    EXPECT_TRUE(reply.isNew);
    EXPECT_TRUE(reply.url.isEmpty());
    EXPECT_TRUE(reply.changelog.isEmpty());
    EXPECT_EQ(server.getRequests().size(), 2u);
}

namespace
{

struct ChangelogCase
{
    const char* name;
    StandInServer::Answer answer;
    bool kept;
};

void PrintTo(const ChangelogCase& c, std::ostream* os)
{
    *os << c.name;
}

const ChangelogCase changelogCases[] = {
    {"TextIsKept", {200, "Faster meters."}, true},
    {"TextAtTheSizeLimitIsKept",
     {200, juce::String::repeatedString("x", VireonServer::changelogMaxBytes)},
     true},
    {"LargerTextIsDropped",
     {200, juce::String::repeatedString("x", VireonServer::changelogMaxBytes + 1)},
     false},
    {"ErrorPageIsDropped", {404, "Not found"}, false},
    {"HangUpLeavesItEmpty", {200, "never sent", 0, true}, false},
    {"AnswerPastTheTimeoutLeavesItEmpty", {200, "late", VireonServer::changelogTimeoutMs + 3000}, false},
    {"SlowTextPastTheTimeoutLeavesItEmpty",
     {200, juce::String::repeatedString("x", 4000), 0, false, 150},
     false},
    {"LargerTextWithoutALengthIsDropped",
     {200, juce::String::repeatedString("x", 8 * 1024 * 1024), 0, false, 0, true},
     false},
};

} // namespace

class ChangelogDownloads : public NewVersionCheckTest, public ::testing::WithParamInterface<ChangelogCase>
{
};

TEST_P(ChangelogDownloads, AreBoundedAndNeverChangeTheResult)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    const auto& c = GetParam();
    offer(
        makeObject({{"new", true}, {"version", "2.0"}, {"changelogUrl", server.getLink("/changelog.txt")}}));
    server.answerGet("/changelog.txt", c.answer);

    VireonServer::NewProductVersionInfo reply;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE(VireonServer().checkNewProductVersion(3017, reply).wasOk());
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, VireonServer::changelogTimeoutMs + 1000.0);
    EXPECT_TRUE(reply.isNew);
    EXPECT_EQ(reply.changelog, c.kept ? c.answer.body : juce::String());
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangelogDownloads, ::testing::ValuesIn(changelogCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewVersionCheckTest, EmptyChangelogLinkMakesNoSecondRequest)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    offer(makeObject({{"new", true}, {"version", "2.0"}, {"changelogUrl", ""}}));
    VireonServer::NewProductVersionInfo reply;
    ASSERT_TRUE(VireonServer().checkNewProductVersion(3017, reply).wasOk());
    EXPECT_EQ(server.getRequests().size(), 2u);
}

//==============================================================================
TEST_F(NewVersionCheckTest, UnsuccessfulReplyEndsSilently)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    server.answerMethod(
        "chve", {200, StandInServer::envelope(false, makeObject({{"new", true}}), "Unknown product")});
    EXPECT_EQ(NewVersionCheck(args).run(), Outcome::requestFailed);
    pumpFor(200);
    EXPECT_EQ(findNewVersionDialog(), nullptr);
    EXPECT_FALSE(record.exists());
}

TEST_F(NewVersionCheckTest, ProbeTimeoutEndsTheCheckSilentlyAndLaterCallsFailAtOnce)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    server.answerMethod("chco",
                        {200, StandInServer::envelope(true, {}), VireonServer::probeTimeoutMs + 3000});
    offerVersion("2.0");

    EXPECT_EQ(NewVersionCheck(args).run(), Outcome::requestFailed);
    EXPECT_EQ(VireonServer::getConnectionState(), VireonServer::timedOut);

    juce::var returnValue;
    EXPECT_EQ(VireonServer().call("chve", {}, returnValue, 15000).getErrorMessage(),
              VireonServer::getOfflineText());
    EXPECT_EQ(server.countRequests("chve"), 0);
    EXPECT_EQ(server.countRequests("chco"), 1);
}

TEST_F(NewVersionCheckTest, FailureOfTheProbeLeavesEveryLaterCheckOffline)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    server.answerMethod("chco", {200, "<html>proxy login</html>"});
    offerVersion("2.0");

    EXPECT_EQ(NewVersionCheck(args).run(), Outcome::requestFailed);
    EXPECT_EQ(VireonServer::getConnectionState(), VireonServer::failed);
    EXPECT_EQ(NewVersionCheck(args).run(), Outcome::requestFailed);
    EXPECT_EQ(server.getRequests().size(), 1u);
}

//==============================================================================
TEST_F(NewVersionCheckTest, EditorClosedBeforeTheQueuedDialogShowsNothing)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    offerVersion("2.0");
    auto editor = std::make_unique<juce::Component>();
    args.parentComponent = editor.get();

    EXPECT_EQ(NewVersionCheck(args).run(), Outcome::dialogQueued);
    editor.reset();

    pumpFor(300);
    EXPECT_EQ(findNewVersionDialog(), nullptr);
}

TEST_F(NewVersionCheckTest, LaunchReturnsAtOnceAndTheDialogFollowsTheAnswer)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    offer(makeObject({{"new", true},
                      {"version", "2.0"},
                      {"url", server.getLink("/download")},
                      {"changelogUrl", server.getLink("/changelog.txt")}}));
    server.answerGet("/changelog.txt", {200, "Faster meters."});
    server.holdAnswers();

    juce::Component editor;
    args.parentComponent = &editor;
    vj::NewVersionAvailableComponent::enterModalWindowIfNeeded(args);

    // The server holds its answer, so the check is still waiting on its own thread.
    ASSERT_TRUE(server.waitForRequests(1, 5000));
    EXPECT_TRUE(hasThreadNamed("newVersionCheck"));
    EXPECT_EQ(findNewVersionDialog(), nullptr);

    server.releaseAnswers();
    ASSERT_TRUE(pumpUntil([] { return findNewVersionDialog() != nullptr; }, 10000));

    auto* dialog = findNewVersionDialog();
    EXPECT_EQ(dialog->getComponentID(), "newVersionAvailableComponent");
    EXPECT_EQ(findNewVersionWindow()->getName(), "New version available");
    EXPECT_EQ(findNewVersionWindow()->getProperties()["vj_modalId"], juce::var(5));
    EXPECT_TRUE(findNewVersionWindow()->isCurrentlyModal());
    auto* changelog = dynamic_cast<juce::TextEditor*>(dialog->findChildWithID("changelogText"));
    ASSERT_NE(changelog, nullptr);
    EXPECT_EQ(changelog->getText(), "Faster meters.");
}

TEST_F(NewVersionCheckTest, UnloadingDuringTheRequestQueuesNoDialog)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    server.answerMethod(
        "chve", {200, StandInServer::envelope(true, makeObject({{"new", true}, {"version", "2.0"}})), 1000});
    {
        vj::LambdaThreadLauncher unloading;
        args.launcher = &unloading;
        vj::NewVersionAvailableComponent::enterModalWindowIfNeeded(args);
        ASSERT_TRUE(server.waitForRequests(2, 5000));
    }

    pumpFor(300);
    EXPECT_EQ(findNewVersionDialog(), nullptr);
    EXPECT_FALSE(record.exists());
}

namespace
{

struct SlowReplyCase
{
    const char* name;
    StandInServer::Answer answer;
};

void PrintTo(const SlowReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

const SlowReplyCase slowReplyCases[] = {
    {"AnswerThatWaits", {200, StandInServer::envelope(true, {}), StandInServer::holdLimitMs}},
    {"BodyThatTrickles",
     {200, StandInServer::envelope(true, {}) + juce::String::repeatedString(" ", 4000), 0, false, 150}},
};

} // namespace

class UnloadDuringASlowReply : public NewVersionCheckTest, public ::testing::WithParamInterface<SlowReplyCase>
{
};

TEST_P(UnloadDuringASlowReply, ReturnsAtOnceWithoutKillingTheCheck)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    server.answerMethod("chve", GetParam().answer);
    auto unloading = std::make_unique<vj::LambdaThreadLauncher>();
    args.launcher = unloading.get();
    vj::NewVersionAvailableComponent::enterModalWindowIfNeeded(args);
    ASSERT_TRUE(server.waitForRequests(2, 5000));
    juce::Thread::sleep(300);

    // The last instance goes: the resources destroy the launcher on the message thread.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    unloading.reset();
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 250.0);
    EXPECT_FALSE(hasThreadNamed(NewVersionCheck::threadName));

    pumpFor(200);
    EXPECT_EQ(findNewVersionDialog(), nullptr);
    EXPECT_FALSE(record.exists());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnloadDuringASlowReply, ::testing::ValuesIn(slowReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

//==============================================================================
namespace
{

struct VersionCase
{
    const char* name;
    juce::var version;
    /** False: the reply offers no new version. */
    bool offered;
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

const VersionCase versionCases[] = {
    {"DottedNumbersAreAVersion", "2.0.13", true},
    {"ATaggedVersionIsAVersion", "1.2.3-beta.2", true},
    {"ANumberAloneIsAVersion", "3", true},
    {"AMissingVersionIsOfferedWithoutText", {}, true},
    {"AnEmptyVersionIsOfferedWithoutText", "", true},
    {"AVersionAtTheLengthLimitIsAVersion",
     juce::String::repeatedString("1.", VireonServer::maxVersionLength / 2 - 1) + "10", true},
    {"AVersionPastTheLengthLimitIsNone",
     juce::String::repeatedString("1.", VireonServer::maxVersionLength / 2) + "1", false},
    {"AnEightMegabyteTextIsNone", juce::String::repeatedString("9", 8 * 1024 * 1024), false},
    {"AnObjectIsNone", makeObject({{"major", 2}}), false},
    {"AnArrayIsNone", juce::var(juce::Array<juce::var>{2, 0}), false},
    {"ANumberValueIsNone", 2, false},
    {"ABoolIsNone", true, false},
    {"AnEmptyPartIsNone", "2..0", false},
    {"ATrailingDotIsNone", "2.", false},
    {"ALetterPrefixIsNone", "v2.0", false},
    {"AnEmptyTagIsNone", "2.0-", false},
    {"ABlankIsNone", "2.0 beta", false},
    {"ALineBreakIsNone", "2.0\n", false},
    {"MarkupIsNone", "2.0-<b>", false},
};

} // namespace

class OfferedVersions : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(OfferedVersions, AreAcceptedOnlyAsShortVersionStrings)
{
    const auto& c = GetParam();
    const auto returnValue = makeObject({{"new", true}, {"version", c.version}});

    VireonServer::NewProductVersionInfo reply;
    reply.version = "stale";
    VireonServer::readNewProductVersion(returnValue, 3017, reply);

    EXPECT_EQ(reply.isNew, c.offered);
    EXPECT_EQ(reply.productId, c.offered ? 3017 : -1);
    EXPECT_EQ(reply.version, c.offered ? c.version.toString() : juce::String());
}

INSTANTIATE_TEST_SUITE_P(Cases, OfferedVersions, ::testing::ValuesIn(versionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewVersionCheckTest, VersionOfTheWrongKindIsNoNewVersionAndShowsNoDialog)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    offer(makeObject(
        {{"new", true}, {"version", makeObject({{"major", 2}})}, {"url", server.getLink("/download")}}));
    juce::Component editor;
    args.parentComponent = &editor;
    EXPECT_EQ(NewVersionCheck(args).run(), Outcome::noNewVersion);
    pumpFor(200);
    EXPECT_EQ(findNewVersionDialog(), nullptr);
    EXPECT_FALSE(record.exists());
}

TEST_F(NewVersionCheckTest, StartsOncePerProcess)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    offerVersion("2.0");
    EXPECT_FALSE(NewVersionCheck::wasLaunchedInThisProcess());
    EXPECT_TRUE(NewVersionCheck::launchOncePerProcess(args));
    EXPECT_TRUE(NewVersionCheck::wasLaunchedInThisProcess());
    EXPECT_FALSE(NewVersionCheck::launchOncePerProcess(args));

    ASSERT_TRUE(pumpUntil([] { return findNewVersionDialog() != nullptr; }, 10000));
    pumpFor(200);
    EXPECT_EQ(server.countRequests("chve"), 1);
}

//==============================================================================
namespace
{

class RecordingTask : public VireonServer::CheckNewProductVersionTask
{
public:
    RecordingTask(const VireonServer& server,
                  std::function<void(juce::Result, VireonServer::NewProductVersionInfo)> done)
        : CheckNewProductVersionTask(server, 3017), onDone(std::move(done))
    {
    }

protected:
    void taskCompleted() override { onDone(getResult(), getReply()); }

private:
    std::function<void(juce::Result, VireonServer::NewProductVersionInfo)> onDone;
};

} // namespace

TEST_F(NewVersionCheckTest, BackgroundTaskKeepsResultAndReplyForItsCompletion)
{
    if (rerunInFreshProcessIfNeeded())
        return;

    offerVersion("2.0");
    bool completed = false;
    VireonServer::NewProductVersionInfo reply;
    auto* task = new RecordingTask(VireonServer(),
                                   [&](juce::Result result, VireonServer::NewProductVersionInfo r)
                                   {
                                       completed = result.wasOk();
                                       reply = r;
                                   });
    EXPECT_EQ(task->getThreadName(), "cnpvh");
    EXPECT_TRUE(task->getResult().failed());
    task->start();

    ASSERT_TRUE(pumpUntil([&] { return completed; }, 10000));
    EXPECT_EQ(reply.version, "2.0");
}

/*
 * Exercises the product's setup directly: saving and loading its XML state, forwarding parameters
 * to the engine, processing audio at several rates, and keeping the scribbles. The fixture builds
 * a setup for each test on its own catalog and preferences, and a recording subclass logs values
 * on their way to the engine so that tests can see what was forwarded. The audio tests set the bus
 * layout and then the sample rate before they process blocks in place.
 */
#include "Tavis/app_Vantor/Catalog.h"
#include "Tavis/app_Vantor/Setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
// Records what reaches the engine, then lets the product's setup handle it.
class RecordingSetup : public Setup
{
public:
    using Setup::Setup;

    // Logs before it delegates, so the entry holds the value as requested and not the value that
    // the base class answers.
    float setParameter(const vj::ParameterRef& ref, int engineIndex, float value) override
    {
        sent.push_back({ref.name, engineIndex, value});
        return Setup::setParameter(ref, engineIndex, value);
    }

    struct Sent
    {
        juce::String name;
        int engineIndex;
        float value;
    };
    std::vector<Sent> sent;
};

class SetupTest : public ::testing::Test
{
protected:
    SetupTest()
    {
        // 986000 is the stored form of -14 dB: a million plus -14000 millidecibels.
        preferences.registerPreference(1, "meterCalibration", 986000, false);
        preferences.registerPreference(2, "oversamplingEnable", 1, false);
    }

    std::unique_ptr<juce::XmlElement> parse(const char* xml) { return juce::parseXML(juce::String(xml)); }

    Catalog catalog;
    vj::PreferencesSet preferences;
    // Declared last because it is built from the two members above and must be destroyed before
    // them. It is constructed before the fixture's constructor body registers the preferences, so
    // it cannot find them during its own construction.
    RecordingSetup setup{catalog, &preferences};
};

TEST_F(SetupTest, ANewSetupWritesVersionTwoWithEveryParameterAtItsDefault)
{
    auto xml = setup.createXml();
    EXPECT_EQ(xml->getTagName(), "setup");
    EXPECT_EQ(xml->getIntAttribute("version"), 2);
    EXPECT_DOUBLE_EQ(xml->getDoubleAttribute("setup_bpm"), 120.0);
    ASSERT_NE(xml->getChildByName("scribbles"), nullptr);
    EXPECT_EQ(xml->getChildByName("scribbles")->getNumChildElements(), 0);

    auto* effect = xml->getChildByName("effect");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getStringAttribute("id"), "TA_TAVI_VANTOR");
    ASSERT_NE(effect->getChildByName("parameters"), nullptr);
    // The count includes parameters such as meter_mode, which are saved although they are not sent
    // to the engine.
    EXPECT_EQ(effect->getChildByName("parameters")->getNumChildElements(), 22);
}

// A load must either succeed as a whole or leave the setup as it was. Each case is refused at a
// different point, from the tag name down to a single parameter, and the complete XML before and
// after is compared.
TEST_F(SetupTest, ARefusedElementChangesNothing)
{
    struct Case
    {
        const char* xml;
        const char* error;
    };
    // A missing version attribute is refused with the same message as version 0, so the second and
    // third cases expect the same text.
    const Case cases[] = {
        {R"(<preset version="2"><scribbles><scribble id="3" text="x"/></scribbles></preset>)",
         "Wrong tag: \"setup\" expected, got \"preset\" instead"},
        {R"(<setup setup_bpm="90"><effect id="TA_TAVI_VANTOR"/></setup>)",
         "The preset has been created with a version too old to be loaded"},
        {R"(<setup version="0"/>)", "The preset has been created with a version too old to be loaded"},
        {R"(<setup version="3"/>)", "The preset has been created with a newer version and cannot be loaded"},
        {R"(<setup version="2" setup_bpm="90"/>)", "The preset seems to be malformed"},
        {R"(<setup version="2"><effect id="OTHER"/></setup>)", "This is not a preset for Vantix"},
        {R"(<setup version="2" setup_bpm="90"><scribbles><scribble id="3"/></scribbles>
              <effect id="TA_TAVI_VANTOR"><parameters><parameter name="threshold" user_value="1.5"/>
              <parameter user_value="2"/></parameters></effect></setup>)",
         nullptr},
    };

    // Gives the setup content of its own, so that a refused load which had already cleared or
    // replaced the scribbles would show in the comparison.
    setup.addScribble("keep me", {1, 2}, 3.0f);
    const auto before = setup.createXml()->toString();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        const auto error = setup.loadXml(*parse(c.xml), 0);
        EXPECT_TRUE(error.isNotEmpty());
        // A null error accepts any message. That last case puts a valid tempo, scribble and
        // threshold before a parameter without a name, so a loader that applied values while still
        // reading would fail the comparison below.
        if (c.error != nullptr)
        {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(setup.createXml()->toString(), before);
    }
}

TEST_F(SetupTest, LoadsScribblesTempoAndParametersAndIgnoresUnknownNames)
{
    // Id 9 occurs twice and one scribble has no id. The later duplicate replaces the earlier one
    // and the scribble without an id is dropped, which leaves ids 4 and 9.
    auto xml = parse(R"(<setup version="2" setup_bpm="95.5">
        <scribbles><scribble id="4" text="a" x="10" y="20" height="1.5"/><scribble id="9" text="b"/>
          <scribble id="9" text="c"/><scribble text="no id"/></scribbles>
        <effect id="TA_TAVI_VANTOR"><parameters>
          <parameter name="threshold" user_value="1.5"/><parameter name="revision" user_value="2"/>
          <parameter name="clip_level" user_value="1"/></parameters></effect></setup>)");

    setup.sent.clear();
    EXPECT_EQ(setup.loadXml(*xml, 0), "");
    EXPECT_FLOAT_EQ(setup.getTempo(), 95.5f);
    EXPECT_EQ(setup.getScribbleIds(), juce::Array<int>({4, 9}));
    EXPECT_EQ(setup.getScribbles().at(9)->text, "c");
    EXPECT_EQ(setup.getScribbles().at(4)->position, juce::Point<int>(10, 20));
    // A new id is one above the highest in use, not the lowest free one: after 4 and 9 comes 10.
    EXPECT_EQ(setup.addScribble({}, {}, 0.0f), 10);
    EXPECT_NEAR(setup.getParameterValue({0, "threshold"}), 1.5f, 1e-5);

    bool revisionSent = false;
    // Each match overwrites the flag, so the last value sent for revision decides. It must arrive
    // under engine index 14 as the plain choice number 2.0, not scaled to a 0 to 1 range.
    for (const auto& s : setup.sent)
        if (s.name == "revision")
            revisionSent = s.engineIndex == 14 && s.value == 2.0f;
    EXPECT_TRUE(revisionSent);
}

TEST_F(SetupTest, TempoThatIsNotAFiniteNumberLoadsAsTheDefault)
{
    for (const auto* text : {"nan", "inf", "-inf", "1e400"})
    {
        auto xml = parse("<setup version=\"2\"/>");
        xml->setAttribute("setup_bpm", text);
        setup.loadXml(*xml, 0);
        EXPECT_EQ(setup.getTempo(), 120.0f) << text;
        EXPECT_EQ(setup.createXml()->getDoubleAttribute("setup_bpm"), 120.0) << text;
    }
}

TEST_F(SetupTest, VersionOneClipperIsRewrittenAsClipLevel)
{
    struct Case
    {
        double clipper;
        double clipLevel;
    };
    // The value is converted along with the name, and in the opposite direction: a clipper of 0.2
    // becomes a clip level of 1.0, while the larger 0.7 becomes -0.5.
    for (const auto c : {Case{0.2, 1.0}, Case{0.7, -0.5}})
    {
        auto xml = juce::XmlElement("setup");
        xml.setAttribute("version", 1);
        // Each call returns the new child, so the chain nests effect, parameters and parameter.
        // The document owns them, and the upgrade edits the element in place, which is why the
        // checks below can still read through this pointer.
        auto* parameter = xml.createNewChildElement("effect")
                              ->createNewChildElement("parameters")
                              ->createNewChildElement("parameter");
        parameter->setAttribute("name", "clipper");
        parameter->setAttribute("user_value", c.clipper);

        Setup::upgradeClipperParameter(xml);
        EXPECT_EQ(xml.getIntAttribute("version"), 2);
        EXPECT_EQ(parameter->getStringAttribute("name"), "clip_level");
        EXPECT_DOUBLE_EQ(parameter->getDoubleAttribute("user_value"), c.clipLevel);
    }
}

TEST_F(SetupTest, PresetLoadsLeaveThePowerAloneAndHostLoadsSwitchIt)
{
    // Starts from a complete saved state and changes just the power, so both loads below pass the
    // format checks and differ only in their second argument.
    auto poweredOff = setup.createXml();
    for (auto* p : poweredOff->getChildByName("effect")->getChildByName("parameters")->getChildIterator())
        if (p->getStringAttribute("name") == "power")
            p->setAttribute("user_value", 0.0);

    // The second argument tells a preset load, 1, from a host load, 0. The preset load has to come
    // first: after the host load the power is off, and leaving it alone would look the same as
    // switching it off.
    EXPECT_EQ(setup.loadXml(*poweredOff, 1), "");
    EXPECT_TRUE(setup.getParameterBool({0, "power"}));
    EXPECT_EQ(setup.loadXml(*poweredOff, 0), "");
    EXPECT_FALSE(setup.getParameterBool({0, "power"}));
}

TEST_F(SetupTest, EditorOnlyParametersNeverReachTheEngine)
{
    setup.sent.clear();
    setup.setParameterBool({0, "meter_mode"}, true);
    setup.setParameterIndex({0, "vu_meter_mode"}, 2);
    setup.setParameterNormalised({0, "threshold"}, 0.25f);
    // Three setters ran but just one entry may exist, since the two meter parameters stay on the
    // editor's side.
    ASSERT_EQ(setup.sent.size(), 1u);
    EXPECT_EQ(setup.sent[0].name, "threshold");
    EXPECT_EQ(setup.sent[0].engineIndex, 0);
    // Not being sent to the engine does not keep a parameter out of the saved state. The search
    // text has no closing quote, so the value may be written as 1 or as 1.0.
    EXPECT_TRUE(setup.createXml()->toString().contains("name=\"meter_mode\" user_value=\"1"));
}

TEST_F(SetupTest, ThePowerSwitchAnswersItsNewState)
{
    // The qualified call bypasses the recording override. The answer is the resulting switch
    // state, not the value passed in: 0.49 is below the threshold and gives 0, while 0.5 already
    // counts as on and gives 1.
    EXPECT_EQ(setup.Setup::setParameter({0, "power"}, 10000, 0.49f), 0.0f);
    EXPECT_EQ(setup.Setup::setParameter({0, "power"}, 10000, 0.5f), 1.0f);
}

TEST_F(SetupTest, OversamplingFollowsThePreference)
{
    struct Case
    {
        int preference;
        int latency;
    };
    for (const auto c : {Case{0, 0}, Case{1, 3}, Case{2, 4}})
    {
        // The preference is set before prepare, which is the order the latency is tested under.
        // The same setup is prepared again for each case, so a value kept from the previous case
        // would fail.
        preferences.setValue(2, c.preference, false, true);
        setup.prepare(48000.0f, 2, 2);
        EXPECT_EQ(setup.getLatency(64), c.latency) << "oversampling preference " << c.preference;
    }
}

/** Levels in dB (RMS of 2 ms) of a 1 kHz sine that steps from quiet to full scale and back through a
    fresh setup at the given rate, at fixed times after each step. */
std::vector<double> stepResponseLevels(const vj::PluginCatalog& catalog, vj::PreferencesSet& preferences,
                                       float rate)
{
    RecordingSetup fresh{catalog, &preferences};
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add(juce::AudioChannelSet::stereo());
    stereo.outputBuses.add(juce::AudioChannelSet::stereo());
    fresh.setBusesLayout(stereo);
    fresh.setSampleRate(rate);

    // Converts seconds to the nearest sample at the current rate, so the windows cover the same
    // times everywhere: 2 ms is 96 samples at 48 kHz and 88 at 44.1 kHz.
    const auto at = [rate](double seconds) { return (int)std::lround(seconds * rate); };
    // The last windows must fit: the loud one ends at 0.3 + 0.99 + 0.002 = 1.292 s, before the
    // step down at 1.3 s, and the quiet one ends at 1.952 s, before the buffer ends at 2 s.
    const int loudFrom = at(0.3), quietFrom = at(1.3), total = at(2.0);
    std::vector<float> left((size_t)total), right((size_t)total);
    for (int n = 0; n < total; ++n)
        left[(size_t)n] = right[(size_t)n] =
            (n >= loudFrom && n < quietFrom ? 1.0f : 0.05f) *
            (float)std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * n / rate);
    // Blocks are processed in place, so the buffers hold the output afterwards. The last block can
    // be shorter: at 48 kHz, 96000 samples make 187 blocks of 512 and one of 256.
    for (int start = 0; start < total; start += 512)
    {
        float* channels[] = {left.data() + start, right.data() + start};
        fresh.process(channels, channels, std::min(512, total - start));
    }

    std::vector<double> levels;
    const auto level = [&](int from)
    {
        double sum = 0.0;
        // 2 ms holds two periods of the 1 kHz sine, so the level hardly depends on the phase at
        // which the window starts.
        const int n = at(0.002);
        for (int i = from; i < from + n; ++i)
            sum += (double)left[(size_t)i] * left[(size_t)i];
        return 10.0 * std::log10(sum / n);
    };
    // The windows lie close together right after the step up to follow the attack. Their order
    // matters: the caller relies on the 0.99 s window being entry 5.
    for (const double t : {0.002, 0.006, 0.012, 0.025, 0.1, 0.99})
        levels.push_back(level(loudFrom + at(t)));
    // Entries 6 to 10 follow the release, counted from the step back to quiet.
    for (const double t : {0.02, 0.08, 0.16, 0.3, 0.65})
        levels.push_back(level(quietFrom + at(t)));
    return levels;
}

// The model runs at the host's rate: static gain, attack and release are those of 48 kHz at every rate.
TEST_F(SetupTest, GainAttackAndReleaseAreTheSameAtEveryHostRate)
{
    const auto reference = stepResponseLevels(catalog, preferences, 48000.0f);
    for (const float rate : {44100.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f, 384000.0f})
    {
        const auto levels = stepResponseLevels(catalog, preferences, rate);
        for (size_t i = 0; i < levels.size(); ++i)
        {
            // Entry 5 is held to 0.05 dB. The others are taken while the gain may still be moving,
            // where a small shift in time already changes the level, so they get 0.5 dB.
            const bool settled = i == 5; // the static gain, after a second at full scale
            EXPECT_NEAR(levels[i], reference[i], settled ? 0.05 : 0.5)
                << "at " << rate << " Hz, window " << i << (settled ? " (static gain)" : "");
        }
    }
}

// A host that prepares the plug-in at another rate while it lives gets clean states: the silence after
// a loud sine at 48 kHz stays as quiet at 96 kHz as it would have at 48 kHz.
TEST_F(SetupTest, ANewRateStartsFromCleanStates)
{
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add(juce::AudioChannelSet::stereo());
    stereo.outputBuses.add(juce::AudioChannelSet::stereo());
    // Plays about a second of sine at 48 kHz, sets the second rate on the same setup, then feeds
    // 50 ms of silence and returns the output peak in dB.
    const auto silencePeakDb = [&](float secondRate)
    {
        RecordingSetup fresh{catalog, &preferences};
        fresh.setBusesLayout(stereo);
        fresh.setSampleRate(48000.0f);
        std::vector<float> left(512), right(512);
        // Whole blocks are processed, so the sine runs slightly past a second: 94 blocks, or 48128
        // samples. Using start + i keeps its phase continuous across blocks.
        for (int start = 0; start < 48000; start += 512)
        {
            for (int i = 0; i < 512; ++i)
                left[(size_t)i] = right[(size_t)i] =
                    (float)std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * (start + i) / 48000.0);
            float* channels[] = {left.data(), right.data()};
            fresh.process(channels, channels, 512);
        }
        // This call on a setup that has just been running is what must clear the states; nothing
        // else is reset between the sine and the silence.
        fresh.setSampleRate(secondRate);
        // From 1 ms on: the first samples hold the end of the sine, delayed by the latency.
        float peak = 0.0f;
        for (int start = 0; start < (int)secondRate / 20; start += 512)
        {
            // Processing is in place, so without refilling, the previous block's output would
            // become the next input.
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            float* channels[] = {left.data(), right.data()};
            fresh.process(channels, channels, 512);
            // The skipped first millisecond is counted over the whole run. At 96 kHz it is 96
            // samples, so the first block is read from index 96 and later blocks, where the
            // difference is negative, from 0.
            for (int i = std::max(0, (int)secondRate / 1000 - start); i < 512; ++i)
                peak = std::max(peak, std::abs(left[(size_t)i]));
        }
        // The floor of -200 dB gives a finite result even if the peak is exactly 0.
        return juce::Decibels::gainToDecibels(peak, -200.0f);
    };
    // Without the switch the filters' tails peak about -57 dBFS.
    EXPECT_LT(silencePeakDb(96000.0f), -55.0f);
}

// Nothing has sounded since the model was made: silent blocks that are not multiples of 32 keep the
// aligned path and its latency from the first on, as after any long silence.
TEST_F(SetupTest, SilentOddBlocksFromTheStartKeepTheAlignedPath)
{
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add(juce::AudioChannelSet::stereo());
    stereo.outputBuses.add(juce::AudioChannelSet::stereo());
    setup.setBusesLayout(stereo);
    setup.setSampleRate(48000.0f);
    // 512 is a multiple of 32 and 100 is not, so this latency, taken before anything is processed,
    // is the reference the odd blocks must keep.
    const int aligned = setup.getLatency(512);
    std::vector<float> left(100, 0.0f), right(left);
    float* channels[] = {left.data(), right.data()};
    for (int block = 0; block < 3; ++block)
    {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        setup.process(channels, channels, 100);
        EXPECT_EQ(setup.getLatency(100), aligned) << "after block " << block;
    }
}

TEST_F(SetupTest, ScribbleSettersReportOnlyRealChanges)
{
    const int id = setup.addScribble("note", {5, 6}, 2.0f);
    // The result tells whether the stored value changed, so writing back the same text answers
    // false.
    EXPECT_FALSE(setup.setScribbleText(id, "note"));
    EXPECT_TRUE(setup.setScribbleText(id, "other"));
    EXPECT_FALSE(setup.setScribbleHeight(id, 2.0f));
    EXPECT_TRUE(setup.setScribblePosition(id, {7, 8}));
    EXPECT_FALSE(setup.removeScribble(id + 1));
    EXPECT_TRUE(setup.removeScribble(id));
    EXPECT_TRUE(setup.getScribbleIds().isEmpty());
}

TEST_F(SetupTest, ScribbleSettersRefuseAnUnknownIdInsteadOfThrowing)
{
    const int id = setup.addScribble("note", {5, 6}, 2.0f);
    // One scribble exists, so id + 1 is unknown. The last check shows that a refused call did not
    // fall through to the existing one.
    EXPECT_FALSE(setup.setScribbleText(id + 1, "other"));
    EXPECT_FALSE(setup.setScribbleHeight(id + 1, 3.0f));
    EXPECT_FALSE(setup.setScribblePosition(id + 1, {7, 8}));
    EXPECT_EQ(setup.getScribbles().at(id)->text, "note");
}
} // namespace

namespace
{
TEST_F(SetupTest, ScribblesFromAStateMeetTheEditorsBoundsAndWriteBackAsTheyRead)
{
    // Each row gives the attributes to load and what must remain. Text is cut to 32 characters; a
    // height of 1e300 becomes 42, while -5, nan and -inf become 0; coordinates stop at the limit
    // on either side. The y value is beyond the int range, so wrapping around would miss the
    // expected result. Rows with kept set to false expect the scribble to be dropped.
    const struct
    {
        const char* name;
        std::map<juce::String, juce::String> attributes;
        bool kept;
        juce::String text;
        juce::Point<int> position;
        float height;
    } cases[] = {
        {"a text longer than can be typed",
         {{"text", juce::String::repeatedString("x", 1500000)}},
         true,
         juce::String::repeatedString("x", 32),
         {},
         0.0f},
        {"a height that is not a number", {{"height", "nan"}}, true, {}, {}, 0.0f},
        {"an infinite height", {{"height", "-inf"}}, true, {}, {}, 0.0f},
        {"an absurd height", {{"height", "1e300"}}, true, {}, {}, 42.0f},
        {"a negative height", {{"height", "-5"}}, true, {}, {}, 0.0f},
        {"a height in the editor's range", {{"height", "23.25"}}, true, {}, {}, 23.25f},
        {"coordinates beyond any editor",
         {{"x", "-2147483648"}, {"y", "99999999999999999999"}},
         true,
         {},
         {-Scribble::kMaxCoordinate, Scribble::kMaxCoordinate},
         0.0f},
        {"a negative id", {{"id", "-1"}}, false, {}, {}, 0.0f},
        {"an id at the int limit", {{"id", "2147483647"}}, false, {}, {}, 0.0f},
    };

    for (const auto& c : cases)
    {
        // A saved state serves as the template so that the load passes the format checks. It still
        // carries the scribble of the previous case, hence the list is emptied first.
        auto xml = setup.createXml();
        auto* list = xml->getChildByName("scribbles");
        list->deleteAllChildElements();
        auto* note = list->createNewChildElement("scribble");
        // Set before the case's own attributes, so a case that brings an id replaces the 7.
        note->setAttribute("id", 7);
        for (const auto& [name, value] : c.attributes)
            note->setAttribute(name, value);
        ASSERT_EQ(setup.loadXml(*xml, 0), "") << c.name;

        const auto& scribbles = setup.getScribbles();
        ASSERT_EQ(scribbles.size(), c.kept ? 1u : 0u) << c.name;
        if (!c.kept)
            continue;
        const auto& loaded = *scribbles.begin()->second;
        EXPECT_EQ(loaded.text, c.text) << c.name;
        EXPECT_EQ(loaded.position, c.position) << c.name;
        EXPECT_EQ(loaded.height, c.height) << c.name;

        // Loading the written state and writing it again must give the same XML, so the bounds
        // settle after one pass. The false makes attribute order count as well.
        const auto written = setup.createXml();
        ASSERT_EQ(setup.loadXml(*written, 0), "") << c.name;
        EXPECT_TRUE(setup.createXml()->isEquivalentTo(written.get(), false)) << c.name;
    }
}

TEST_F(SetupTest, AStateHoldsAtMostTheBoundedNumberOfScribbles)
{
    auto xml = setup.createXml();
    auto* list = xml->getChildByName("scribbles");
    for (int id = 1; id <= 5000; ++id)
        list->createNewChildElement("scribble")->setAttribute("id", id);
    ASSERT_EQ(setup.loadXml(*xml, 0), "");
    EXPECT_EQ((int)setup.getScribbles().size(), Scribble::kMaxCount);
    // The ids count up from 1, so a last id equal to the limit shows that the first ones are kept
    // and the rest dropped.
    EXPECT_EQ(setup.getScribbleIds().getLast(), Scribble::kMaxCount);

    // At the limit the call answers -1 instead of an id and adds nothing.
    EXPECT_EQ(setup.addScribble("one too many", {}, 29.5f), -1);
    EXPECT_EQ((int)setup.getScribbles().size(), Scribble::kMaxCount);
}
} // namespace

// The artwork against the editor's layout: every box the editor reads exists with the frames,
// images and click masks its widget needs, and every widget, placed where the editor puts it,
// shows its opaque area inside its panel.

#include "VantorAssets.h"
#include "vj/gui/box/Box.h"
#include "vj/gui/box/BoxRegistration.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{

const juce::File builtBoxes = juce::File(VANTOR_TEST_ASSET_DIR).getChildFile("assets_box");

// Returns the box registered in the given folder, creating it on first use and keeping it for the
// rest of the process. A folder without a registration gets a box made from an empty file, so the
// caller still receives a reference.
vj::box::Box& boxOf(const juce::String& folder)
{
    static std::map<juce::String, std::unique_ptr<vj::box::Box>> boxes;
    // For a new folder this inserts an empty pointer, which the code below fills through the
    // reference.
    auto& box = boxes[folder];
    if (box == nullptr)
    {
        for (const auto* r : vj::boxResourceRegistry())
        {
            // The folder is the path up to its last slash, so "a/b/c" belongs to "a/b". Without a
            // slash the JUCE call would return the whole path, so that case is mapped to the empty
            // string, the key used for the panel backgrounds.
            const juce::String path(r->path);
            const auto registeredFolder =
                path.containsChar('/') ? path.upToLastOccurrenceOf("/", false, false) : juce::String();
            // The loop goes on after a match, so with several registrations in one folder the last
            // one is used.
            if (registeredFolder == folder)
                box = std::make_unique<vj::box::Box>(builtBoxes.getChildFile(path));
        }
        if (box == nullptr)
            box = std::make_unique<vj::box::Box>(juce::File());
    }
    return *box;
}

// Selects what is checked: knobs and sprites by their number of frames, switches by their named
// images. The two switch kinds differ just in those names.
enum class Kind
{
    knob,
    switchOnOff,
    switchDownUp,
    sprite
};

// One widget in one panel. A box that appears in two panels, such as a_meter_001, has a row for
// each, because a row names a single panel.
struct Widget
{
    const char* folder;
    Kind kind;
    // Switches pass 0, as their branch does not read it.
    int frames; // sprites: exact; knobs: at least
    const char* panel;
    std::vector<juce::Point<int>> positions;
};

const std::vector<Widget>& catalogue()
{
    // Positions are where the box's top left corner lies in the panel. They may be negative,
    // because only the opaque area has to stay inside: at y = -4 the artwork must leave at least 4
    // transparent rows at the top.
    static const std::vector<Widget> widgets = {
        {"master_knob_001", Kind::knob, 31, "bg_master", {{406, -4}}},
        {"master_knob_002", Kind::knob, 31, "bg_master", {{694, -4}}},
        {"master_knob_003", Kind::knob, 31, "bg_master", {{798, -4}}},
        {"master_knob_004", Kind::knob, 31, "bg_master", {{603, 2}}},
        {"master_knob_005", Kind::knob, 31, "bg_master", {{603, 51}}},
        {"master_button_002", Kind::switchDownUp, 0, "bg_master", {{498, -5}}},
        {"master_button_001_splitted/vu", Kind::switchOnOff, 0, "bg_master", {{246, 46}}},
        {"master_button_001_splitted/xt", Kind::switchOnOff, 0, "bg_master", {{293, 46}}},
        {"master_button_001_splitted/a", Kind::switchOnOff, 0, "bg_master", {{342, 46}}},
        {"vu_knob_001", Kind::knob, 31, "bg_vu", {{178, 31}}},
        {"vu_knob_002", Kind::knob, 31, "bg_vu", {{316, 19}}},
        {"vu_knob_003", Kind::knob, 31, "bg_vu", {{480, 31}}},
        {"vu_button_001", Kind::switchOnOff, 0, "bg_vu", {{652, 95}}},
        {"vu_button_002", Kind::switchOnOff, 0, "bg_vu", {{651, 95}}},
        {"vu_button_003", Kind::switchOnOff, 0, "bg_vu", {{651, 95}}},
        {"vu_meter_001", Kind::sprite, 257, "bg_vu", {{639, -3}}},
        {"vu_below_led", Kind::sprite, 2, "bg_vu", {{214, 33}}},
        {"vu_above_led", Kind::sprite, 2, "bg_vu", {{244, 33}}},
        {"a_knob_001", Kind::knob, 31, "bg_a", {{89, -4}}},
        {"a_knob_002", Kind::knob, 31, "bg_a", {{259, -4}}},
        {"a_knob_003", Kind::knob, 31, "bg_a", {{372, -4}}},
        {"a_button_001", Kind::switchOnOff, 0, "bg_a", {{216, 55}}},
        {"a_button_002", Kind::switchOnOff, 0, "bg_a", {{485, 55}}},
        {"xt_button_001", Kind::switchOnOff, 0, "bg_xt", {{216, 57}}},
        {"xt_button_002", Kind::switchOnOff, 0, "bg_xt", {{504, 57}}},
        {"a_led_002", Kind::sprite, 2, "bg_a", {{226, 15}}},
        {"a_meter_001", Kind::sprite, 257, "bg_a", {{536, 25}}},
        {"a_meter_001", Kind::sprite, 257, "bg_xt", {{554, 25}}},
        {"a_meter_002", Kind::sprite, 157, "bg_a", {{535, 52}}},
        {"a_meter_002", Kind::sprite, 157, "bg_xt", {{553, 52}}},
        {"a_led_004", Kind::sprite, 2, "bg_a", {{495, 17}}},
        {"a_led_004", Kind::sprite, 2, "bg_xt", {{513, 17}}},
        {"a_led_005", Kind::sprite, 2, "bg_a", {{495, 29}}},
        {"a_led_005", Kind::sprite, 2, "bg_xt", {{513, 29}}},
        {"a_led_001", Kind::sprite, 2, "bg_a", {{213, 15}}},
        {"a_led_003", Kind::sprite, 2, "bg_a", {{240, 15}}},
        {"solo", Kind::switchOnOff, 0, "bg_vu", {{555, 56}}},
        {"solo", Kind::switchOnOff, 0, "bg_a", {{450, 14}}},
    };
    return widgets;
}

TEST(EditorArtwork, EveryWidgetBoxHoldsWhatItsWidgetReads)
{
    for (const auto& w : catalogue())
    {
        auto& box = boxOf(w.folder);
        // Without a mask the whole test ends here; the later mismatches use EXPECT, so one run can
        // report several of them.
        ASSERT_FALSE(box.getHitTestImage().isNull())
            << w.folder << ": every widget takes the size of its mask";
        switch (w.kind)
        {
        case Kind::knob:
            EXPECT_GE(box.getNumFrames(), w.frames) << w.folder;
            break;
        case Kind::sprite:
            EXPECT_EQ(box.getNumFrames(), w.frames) << w.folder;
            // Only the first frame is compared with the mask, since the widget takes its size from
            // the mask.
            EXPECT_EQ(box.getFrame(0).getBounds(), box.getHitTestImage().getBounds()) << w.folder;
            break;
        case Kind::switchOnOff:
        case Kind::switchDownUp:
        {
            const bool downUp = w.kind == Kind::switchDownUp;
            // A down/up switch needs down, down_over, up and up_over; an on/off switch needs on,
            // on_over, off and off_over.
            for (const juce::String base : {downUp ? "down" : "on", downUp ? "up" : "off"})
            {
                EXPECT_TRUE(box.hasImage(base)) << w.folder << " " << base;
                EXPECT_TRUE(box.hasImage(base + "_over")) << w.folder << " " << base;
            }
            EXPECT_TRUE(box.hasImage("mid")) << w.folder << ": the pressed image";
            break;
        }
        }
    }
}

TEST(EditorArtwork, EveryWidgetShowsInsideItsPanel)
{
    // The empty name selects the box registered without a folder, which holds the panel images.
    auto& backgrounds = boxOf({});
    for (const auto& w : catalogue())
    {
        const auto panel = backgrounds.getImage(w.panel).getBounds();
        ASSERT_FALSE(panel.isEmpty()) << w.panel;
        auto& box = boxOf(w.folder);
        const auto opaque = box.getHitTestBounds();
        // The bounds are optional, so they must be present before the loop below dereferences
        // them.
        ASSERT_TRUE(opaque.has_value()) << w.folder;
        // Moving the opaque area by the widget's position puts it into panel coordinates, where
        // containment can be tested directly.
        for (const auto& position : w.positions)
            EXPECT_TRUE(panel.contains(opaque->translated(position.x, position.y)))
                << w.folder << " in " << w.panel << " at " << position.toString() << ": "
                << opaque->translated(position.x, position.y).toString();
    }
}

TEST(EditorArtwork, PanelsShareOneWidthAndLeaveRoomForTheirControls)
{
    auto& backgrounds = boxOf({});
    // The master panel sets the width that the other three must match exactly.
    const int width = backgrounds.getImage("bg_master").getBounds().getWidth();
    EXPECT_GE(width, 850);
    for (const auto* name : {"bg_vu", "bg_xt", "bg_a"})
        EXPECT_EQ(backgrounds.getImage(name).getBounds().getWidth(), width) << name;
    const int vuButtonHeight = boxOf("vu_button_001").getHitTestImage().getBounds().getHeight();
    // 95 is the y position of vu_button_001 in the table, so the sum is the lower edge of its
    // mask. The strict comparison asks for at least one more row of panel below it.
    EXPECT_GT(backgrounds.getImage("bg_vu").getBounds().getHeight(), 95 + vuButtonHeight);
    EXPECT_NE(boxOf("fonts").getTypeface("Myriad Pro Regular"), nullptr);
    for (const auto* name : {"tape_start", "tape_mid", "tape_end"})
        EXPECT_TRUE(boxOf("scribble").hasImage(name)) << name;
}

} // namespace

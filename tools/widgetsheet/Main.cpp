// Draws a contact sheet of every look-and-feel and sprite component of the framework, in a few
// states and values each, from the asset boxes of the build, at 1x and 2x display scale.
//
//   vantor_widget_sheet <asset-dir> <output-dir>
//
// Writes <output-dir>/widget-sheet@1x.png and widget-sheet@2x.png. Run by the tests, so that it
// keeps building and drawing with the widgets it shows.

#include "vj/gui/DrawableSpriteComponent.h"
#include "vj/gui/HighlightLookAndFeel.h"
#include "vj/gui/MinimalTextButtonLookAndFeel.h"
#include "vj/gui/SnowWhiteTheme.h"
#include "vj/gui/SpriteButtonLaF.h"
#include "vj/gui/SpriteComponent.h"
#include "vj/gui/SpriteLookAndFeel.h"
#include "vj/gui/SpriteSliderLaF.h"
#include "vj/gui/ThumbSliderLookAndFeel.h"
#include "vj/gui/box/ButtonLaF.h"
#include "vj/gui/box/FaderLaF.h"
#include "vj/gui/box/FaderThumbLaF.h"
#include "vj/gui/box/KnobLaF.h"
#include "vj/gui/box/SpriteComponent.h"
#include "vj/gui/box/StuffRepository.h"
#include "vj/gui/box/SwitchLaF.h"

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace
{
using Box = vj::box::Box;

// Layout measures in logical pixels. The first labelWidth pixels of each line belong to the row
// title, cells start right of them, and a cell that would cross sheetWidth moves to a new line.
constexpr int labelWidth = 190, gap = 12, rowGap = 22, sheetWidth = 1240;

/** A component painted by a function: popup menu rows and other things drawn without a widget. */
struct Painted : juce::Component
{
    // The painter must hold a callable, because calling an empty std::function throws from within
    // paint. It gets the component as its second argument so that it can read the size set after
    // construction.
    explicit Painted(std::function<void(juce::Graphics&, juce::Component&)> p) : painter(std::move(p)) {}
    void paint(juce::Graphics& g) override { painter(g, *this); }
    std::function<void(juce::Graphics&, juce::Component&)> painter;
};

/** The sheet: rows of widgets, each row titled, each widget captioned. */
class Sheet : public juce::Component
{
public:
    explicit Sheet(const juce::File& assetDir) : assets_(assetDir) {}

    // Runs before the members are destroyed, so the components let go of their look-and-feels
    // while these still exist. JUCE asserts in debug builds when a LookAndFeel dies while a
    // component still refers to it.
    ~Sheet() override
    {
        for (auto& c : owned_)
            c->setLookAndFeel(nullptr);
        // Deleting a component also takes it out of its parent, so this happens here while the
        // Sheet is still a whole component.
        owned_.clear();
    }

    // Returns the box for a folder, created on first request and shared by later rows that name
    // the same folder. The reference stays valid for the life of the sheet, since the map holds
    // pointers and entries are never removed.
    Box& box(const juce::String& folder)
    {
        // For a new folder operator[] inserts a null pointer, which marks the box as not yet
        // created. The slot is a reference into the map, so the assignment below fills the entry
        // itself.
        auto& slot = boxes_[folder];
        if (slot == nullptr)
        {
            // A name such as "fixture:knob_61" becomes widget_fixtures/knob_61.box. Any other name
            // is a directory below assets_box that must hold exactly one .box file. With none or
            // several, the file stays empty and the folder counts as missing.
            juce::File file;
            if (folder.startsWith("fixture:"))
                file = assets_.getChildFile("widget_fixtures")
                           .getChildFile(folder.fromFirstOccurrenceOf(":", false, false) + ".box");
            else if (const auto found = assets_.getChildFile("assets_box")
                                            .getChildFile(folder)
                                            .findChildFiles(juce::File::findFiles, false, "*.box");
                     found.size() == 1)
                file = found.getReference(0);
            if (!file.existsAsFile())
                missing_.add(folder);
            // The box is created even for a missing file, so callers always get a reference and
            // the run can go on to collect further missing folders. The filled slot also keeps a
            // folder from being recorded twice.
            slot = std::make_unique<Box>(file);
        }
        return *slot;
    }

    // Constructs a look-and-feel from the given arguments and keeps it until the sheet dies. The
    // result has the concrete type, so callers can go on to set fonts, colours or frames that the
    // base class does not offer.
    template <class LookAndFeel, class... Args> LookAndFeel& lookAndFeel(Args&&... args)
    {
        auto owned = std::make_unique<LookAndFeel>(std::forward<Args>(args)...);
        // Taken before the move, which leaves the local pointer null. The object itself stays
        // where it is on the heap, even when the vector grows.
        auto& result = *owned;
        lookAndFeels_.push_back(std::move(owned));
        return result;
    }

    // The counterpart of lookAndFeel() for objects that a factory has already built. The pointer
    // must not be null, as it is dereferenced at once.
    juce::LookAndFeel& adopt(std::unique_ptr<juce::LookAndFeel> lookAndFeel)
    {
        auto& result = *lookAndFeel;
        lookAndFeels_.push_back(std::move(lookAndFeel));
        return result;
    }

    // Starts a row at the current height. The previous row is closed only if it has cells, so a
    // row needs at least one cell before the next call, or both titles land at the same y.
    void row(const juce::String& title)
    {
        if (!cellsInRow_.empty())
            endRow_();
        titles_.push_back({title, y_});
        x_ = labelWidth;
    }

    /** Adds the widget to the current row with a caption below it. */
    template <class C> C& cell(std::unique_ptr<C> component, const juce::String& caption)
    {
        auto& c = *component;
        // The widget must have its final size by now, because its width decides the wrap. With
        // widgets 100 wide, x runs 190, 302 and so on to 1086, where the ninth ends at 1186. A
        // tenth would end at 1298, past 1240, and wraps. The test for an empty row lets an
        // overwide widget stay on its own line instead of adding a blank one.
        if (x_ + c.getWidth() > sheetWidth && !cellsInRow_.empty())
        {
            endRow_();
            x_ = labelWidth;
        }
        c.setTopLeftPosition(x_, y_);
        addAndMakeVisible(c);
        // The caption sits 2 pixels under the widget and is 12 high. Narrow widgets get at least
        // 60 pixels of width for the text, and the advance of x_ below uses the same minimum, so
        // neighbouring captions don't overlap.
        captions_.push_back(
            {caption, juce::Rectangle<int>(x_, y_ + c.getHeight() + 2, juce::jmax(c.getWidth(), 60), 12)});
        // endRow_() reads this pointer for the row height. It stays valid after the component
        // moves into owned_, since only the ownership changes hands.
        cellsInRow_.push_back(&c);
        x_ += juce::jmax(c.getWidth(), 60) + gap;
        owned_.push_back(std::move(component));
        return c;
    }

    // Must run after the last cell and before the snapshot: it adds the height of the last open
    // row to y_, and the sheet has no size until then.
    void finish()
    {
        if (!cellsInRow_.empty())
            endRow_();
        setSize(sheetWidth, y_ + 10);
    }

    const juce::StringArray& getMissingBoxes() const noexcept { return missing_; }

    // Draws only the background, titles and captions. JUCE paints the child widgets afterwards, on
    // top of it.
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff5a5a5e));
        auto& theme = vj::SnowWhiteTheme::getSharedInstance();
        g.setColour(juce::Colours::white);
        g.setFont(theme.getFont(vj::SnowWhiteTheme::dialogHeadingFont).withHeight(14.0f));
        for (const auto& [title, y] : titles_)
            g.drawFittedText(title, 10, y, labelWidth - 20, 40, juce::Justification::topLeft, 3);
        g.setFont(theme.getFont(vj::SnowWhiteTheme::smallTextFont).withHeight(10.0f));
        g.setColour(juce::Colours::white.withAlpha(0.8f));
        for (const auto& [caption, area] : captions_)
            g.drawText(caption, area, juce::Justification::centredLeft, true);
    }

private:
    // Moves y_ below the tallest cell of the line. The 14 covers the caption, 2 of distance and 12
    // of height, and rowGap follows. A line of 84 pixel buttons advances by 84 + 14 + 22 = 120.
    // The minimum height of 20 makes every line at least 56 high, enough for the 40 pixel title
    // area.
    void endRow_()
    {
        int height = 20;
        for (auto* c : cellsInRow_)
            height = juce::jmax(height, c->getBottom() - y_);
        y_ += height + 14 + rowGap;
        cellsInRow_.clear();
    }

    juce::File assets_;
    // The declaration order matters from here to owned_: members are destroyed in reverse, so
    // components go first, then the look-and-feels, then the boxes these were built from.
    std::map<juce::String, std::unique_ptr<Box>> boxes_;
    std::vector<std::unique_ptr<juce::LookAndFeel>> lookAndFeels_;
    std::vector<std::unique_ptr<juce::Component>> owned_;
    // Cells of the line being filled, without ownership. endRow_() empties it, so an empty vector
    // means that nothing has been placed since the last line was closed.
    std::vector<juce::Component*> cellsInRow_;
    std::vector<std::pair<juce::String, int>> titles_;
    // Positions are fixed when a cell is placed, in sheet coordinates. Moving or resizing a widget
    // later would leave its caption behind.
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions_;
    juce::StringArray missing_;
    // The pen position: the top left corner of the next cell. x_ goes back to labelWidth with each
    // new line, while y_ only grows.
    int x_ = labelWidth, y_ = 12;
};

const double values[] = {0.0, 0.25, 0.5, 0.75, 1.0};

// Builds a slider over 0 to 1 that is ready for Sheet::cell(), size included. The slider refers to
// the look-and-feel without owning it, so pass one that the sheet keeps or one that outlives the
// sheet.
std::unique_ptr<juce::Slider> slider(juce::LookAndFeel& lookAndFeel, juce::Slider::SliderStyle style, int w,
                                     int h, double value, bool enabled = true)
{
    auto s = std::make_unique<juce::Slider>(style, juce::Slider::NoTextBox);
    s->setLookAndFeel(&lookAndFeel);
    // The range comes before the value, because a slider clamps its value to the range in force.
    s->setRange(0.0, 1.0);
    s->setValue(value, juce::dontSendNotification);
    s->setSize(w, h);
    s->setEnabled(enabled);
    return s;
}

// Builds a button of type B with its size already set, as Sheet::cell() needs. B must be default
// constructible and derive from juce::Button; ToggleButton is the other type used here.
template <class B = juce::TextButton>
std::unique_ptr<B> button(juce::LookAndFeel& lookAndFeel, int w, int h, bool on,
                          juce::Button::ButtonState state, bool enabled = true, const juce::String& text = {})
{
    auto b = std::make_unique<B>();
    b->setButtonText(text);
    b->setLookAndFeel(&lookAndFeel);
    b->setToggleState(on, juce::dontSendNotification);
    b->setSize(w, h);
    b->setEnabled(enabled);
    b->setState(state);
    return b;
}

// The combinations that the button rows pick from. Disabled entries use only the normal state.
// Rows filter the table: without the "on" entries four of the eight remain, without the "over"
// entries six, and with only the normal state four.
const struct
{
    bool on;
    juce::Button::ButtonState state;
    bool enabled;
    const char* caption;
} buttonStates[] = {{false, juce::Button::buttonNormal, true, "off"},
                    {false, juce::Button::buttonOver, true, "off over"},
                    {false, juce::Button::buttonDown, true, "off down"},
                    {true, juce::Button::buttonNormal, true, "on"},
                    {true, juce::Button::buttonOver, true, "on over"},
                    {true, juce::Button::buttonDown, true, "on down"},
                    {false, juce::Button::buttonNormal, false, "disabled"},
                    {true, juce::Button::buttonNormal, false, "on disabled"}};

// Two decimals keep the quarter steps apart: 0.25 gives "value 0.25" and 1.0 gives "value 1.00".
juce::String valueCaption(double v)
{
    return "value " + juce::String(v, 2);
}

void addBoxWidgets(Sheet& sheet)
{
    // Every folder yields one row of six cells, the five entries of values and a disabled knob at
    // 0.5.
    for (const char* folder :
         {"master_knob_001", "master_knob_004", "vu_knob_002", "a_knob_001", "fixture:knob_61"})
    {
        sheet.row(juce::String("box::KnobLaF\n") + folder);
        auto& b = sheet.box(folder);
        auto& laf = sheet.lookAndFeel<vj::box::KnobLaF>(b, Box::PreloadFrames::immediately, -1);
        // Frame 0 sets the size of the whole row, so the widgets follow the artwork instead of a
        // fixed size.
        const auto size = b.getFrame(0).getBounds();
        for (double v : values)
            sheet.cell(
                slider(laf, juce::Slider::RotaryHorizontalVerticalDrag, size.getWidth(), size.getHeight(), v),
                valueCaption(v));
        sheet.cell(slider(laf, juce::Slider::RotaryHorizontalVerticalDrag, size.getWidth(), size.getHeight(),
                          0.5, false),
                   "disabled");
    }

    sheet.row("box::FaderLaF\nfixture:knob_61");
    {
        // Gets the same Box object as the last knob row, because box() caches by name. Only the
        // look-and-feel is new.
        auto& b = sheet.box("fixture:knob_61");
        auto& laf = sheet.lookAndFeel<vj::box::FaderLaF>(b, vj::box::FaderLaF::Options());
        for (double v : values)
            sheet.cell(slider(laf, juce::Slider::LinearVertical, 48, 48, v), valueCaption(v));
    }

    sheet.row("box::FaderThumbLaF\nfixture:fader_thumb");
    {
        auto& b = sheet.box("fixture:fader_thumb");
        auto& laf = sheet.lookAndFeel<vj::box::FaderThumbLaF>(b, -1);
        laf.setColour(juce::Slider::backgroundColourId, juce::Colour(0xff2a2a2c));
        for (double v : values)
            sheet.cell(slider(laf, juce::Slider::LinearVertical, 30, 130, v), valueCaption(v));
        sheet.cell(slider(laf, juce::Slider::LinearVertical, 30, 130, 0.5, false), "disabled");
    }

    sheet.row("box::ButtonLaF\nfixture:push_button");
    {
        auto& b = sheet.box("fixture:push_button");
        auto& laf = sheet.lookAndFeel<vj::box::ButtonLaF>(b, -1);
        // Buttons take their size from the hit test image, not from a frame as the knobs do.
        const auto size = b.getHitTestImage().getBounds();
        for (const auto& s : buttonStates)
            if (!s.on)
                sheet.cell(button(laf, size.getWidth(), size.getHeight(), false, s.state, s.enabled),
                           s.caption);
    }

    // Pairs each folder with the switch type its artwork is drawn with. The folder may be a nested
    // path, as in "master_button_001_splitted/xt", since it is resolved relative to assets_box.
    const struct
    {
        const char* folder;
        vj::box::SwitchLaF::Type type;
        const char* typeName;
    } switches[] = {{"solo", vj::box::SwitchLaF::onOff, "onOff"},
                    {"vu_button_001", vj::box::SwitchLaF::onOff, "onOff"},
                    {"master_button_001_splitted/xt", vj::box::SwitchLaF::onOff, "onOff"},
                    {"a_button_001", vj::box::SwitchLaF::onOff, "onOff"},
                    {"xt_button_001", vj::box::SwitchLaF::onOff, "onOff"},
                    {"master_button_002", vj::box::SwitchLaF::downUp, "downUp"},
                    {"fixture:toggle_with_disabled", vj::box::SwitchLaF::upDown, "upDown"}};
    for (const auto& s : switches)
    {
        sheet.row(juce::String("box::SwitchLaF ") + s.typeName + "\n" + s.folder);
        auto& b = sheet.box(s.folder);
        auto& laf = sheet.lookAndFeel<vj::box::SwitchLaF>(b, s.type, -1);
        const auto size = b.getHitTestImage().getBounds();
        for (const auto& state : buttonStates)
            sheet.cell(button(laf, size.getWidth(), size.getHeight(), state.on, state.state, state.enabled),
                       state.caption);
    }

    // Frame numbers to show per box. The lists must not be empty: the last entry is used again for
    // the disabled cell through back().
    const struct
    {
        const char* folder;
        std::vector<int> frames;
    } sprites[] = {{"vu_meter_001", {0, 64, 128, 171, 256}},
                   {"a_meter_001", {0, 100, 180, 256}},
                   {"a_meter_002", {0, 40, 156}},
                   {"a_led_002", {0, 1}},
                   {"vu_above_led", {0, 1}}};
    for (const auto& s : sprites)
    {
        sheet.row(juce::String("box::SpriteComponent\n") + s.folder);
        auto& b = sheet.box(s.folder);
        for (int frame : s.frames)
        {
            auto sprite = std::make_unique<vj::box::SpriteComponent>(b, Box::PreloadFrames::immediately);
            sprite->setFrame(frame);
            sheet.cell(std::move(sprite), "frame " + juce::String(frame));
        }
        auto disabled = std::make_unique<vj::box::SpriteComponent>(b);
        disabled->setFrame(s.frames.back());
        disabled->setEnabled(false);
        sheet.cell(std::move(disabled), "disabled");
    }
}

// Draws the widgets that take single images or frame sets instead of a whole box. The repository
// is filled first, from two fixture boxes, because the factories below are given only the
// repository and a name.
void addSpriteWidgets(Sheet& sheet, vj::StuffRepository& repository)
{
    // The images are registered as /images/toggle/up, down and mid. The folder part must match the
    // name "toggle" passed to the factories below, just as "push" does for the second set.
    auto& toggle = sheet.box("fixture:toggle_with_disabled");
    for (const char* name : {"up", "down", "mid"})
        repository.addImage(juce::String("/images/toggle/") + name, toggle.getImage(name));
    auto& push = sheet.box("fixture:push_button");
    for (const char* name : {"released", "pressed"})
        repository.addImage(juce::String("/images/push/") + name, push.getImage(name));

    sheet.row("SpriteButtonLaF\ncreateSpriteSwitchLaF (0)");
    auto& switchLaF = sheet.adopt(vj::createSpriteSwitchLaF(repository, "toggle", 0));
    for (const auto& s : buttonStates)
        sheet.cell(button(switchLaF, 60, 84, s.on, s.state, s.enabled), s.caption);

    sheet.row("SpriteButtonLaF\ncreateSpritePushButtonLaF");
    auto& pushLaF = sheet.adopt(vj::createSpritePushButtonLaF(repository, "push"));
    for (const auto& s : buttonStates)
        if (!s.on)
            sheet.cell(button(pushLaF, 34, 22, false, s.state, s.enabled), s.caption);

    auto& knob = sheet.box("a_knob_002");
    sheet.row("SpriteSliderLaF\na_knob_002 frames");
    // The look-and-feel is created for the frame count of the box, and the loop then fills each
    // index from 0 to that count less one before any slider uses it.
    auto& sliderLaF = sheet.lookAndFeel<vj::SpriteSliderLaF>(knob.getNumFrames());
    for (int i = 0; i < knob.getNumFrames(); ++i)
        sliderLaF.setFrame(i, knob.getFrame(i), {});
    const auto knobSize = knob.getFrame(0).getBounds();
    for (double v : values)
        sheet.cell(slider(sliderLaF, juce::Slider::RotaryHorizontalVerticalDrag, knobSize.getWidth(),
                          knobSize.getHeight(), v),
                   valueCaption(v));
    // The disabled cell also switches to the linear style, so one look-and-feel is drawn through
    // both the rotary and the linear path.
    sheet.cell(slider(sliderLaF, juce::Slider::LinearHorizontal, knobSize.getWidth(), knobSize.getHeight(),
                      0.5, false),
               "disabled");

    sheet.row("SpriteLookAndFeel\nswitch frames, knob frames");
    auto switchFrames = vj::SpriteFrames::createSwitchFrames(repository, "toggle", 0);
    auto& spriteSwitch = sheet.lookAndFeel<vj::SpriteLookAndFeel>(*switchFrames);
    // Leaves out the two "over" entries, which gives six cells.
    for (const auto& s : buttonStates)
        if (s.state != juce::Button::buttonOver)
            sheet.cell(button(spriteSwitch, 60, 84, s.on, s.state, s.enabled), s.caption);
    vj::SpriteFrames knobFrames(knob.getNumFrames());
    for (int i = 0; i < knob.getNumFrames(); ++i)
        knobFrames.setFrame(i, knob.getFrame(i));
    auto& spriteKnob = sheet.lookAndFeel<vj::SpriteLookAndFeel>(knobFrames);
    for (double v : {0.0, 0.5, 1.0})
        sheet.cell(slider(spriteKnob, juce::Slider::RotaryHorizontalVerticalDrag, knobSize.getWidth(),
                          knobSize.getHeight(), v),
                   valueCaption(v));

    sheet.row("SpriteComponent\nvu_below_led frames");
    auto& led = sheet.box("vu_below_led");
    vj::SpriteFrames ledFrames(led.getNumFrames());
    for (int i = 0; i < led.getNumFrames(); ++i)
        ledFrames.setFrame(i, {led.getFrame(i), {2, 2}});
    // The value -1 is a marker and not a frame: it shows frame 1 on a disabled component, with
    // "disabled" as the caption. It never reaches setFrame().
    for (int frame : {0, 1, -1})
    {
        auto sprite = std::make_unique<vj::SpriteComponent>("led", ledFrames);
        sprite->setSize(ledFrames.getSizeBounds().getWidth(), ledFrames.getSizeBounds().getHeight());
        sprite->setFrame(frame < 0 ? 1 : frame);
        sprite->setEnabled(frame >= 0);
        sheet.cell(std::move(sprite), frame < 0 ? "disabled" : "frame " + juce::String(frame));
    }

    sheet.row("DrawableSpriteComponent\nvu_meter_001 frames");
    auto& needle = sheet.box("vu_meter_001");
    const auto needleSize = needle.getFrame(0).getFloatBounds();
    // Each pass builds a complete sprite with the same three drawables and differs only in the one
    // it shows. Slots 0, 1 and 2 hold the box frames 0, 128 and 256, so "frame 1" in a caption
    // means box frame 128.
    for (int shown = 0; shown < 3; ++shown)
    {
        auto sprite = std::make_unique<vj::DrawableSpriteComponent>("needle", 3, 0);
        int index = 0;
        for (int frame : {0, 128, 256})
        {
            // The frames hold 2x pixels: each drawable is boxed into its logical size.
            auto drawable = std::make_unique<juce::DrawableImage>(needle.getFrame(frame).getImage());
            drawable->setBoundingBox(needleSize);
            // After release() this function no longer deletes the drawable. Only box frame 256, in
            // slot 2, gets an opacity of 0.5, which is why the caption of the third cell mentions
            // it.
            sprite->setFrameDrawable(index++, drawable.release(), true, {}, frame == 256 ? 0.5f : 1.0f);
        }
        sprite->setSize((int)needleSize.getWidth(), (int)needleSize.getHeight());
        sprite->setFrame(shown);
        sheet.cell(std::move(sprite), "frame " + juce::String(shown) + (shown == 2 ? ", opacity 0.5" : ""));
    }
}

void addSmallWidgets(Sheet& sheet)
{
    auto& theme = vj::SnowWhiteTheme::getSharedInstance();
    sheet.row("MinimalTextButtonLookAndFeel");
    auto& minimal = sheet.lookAndFeel<vj::MinimalTextButtonLookAndFeel>();
    const auto font = theme.getFont(vj::SnowWhiteTheme::textButtonFont);
    minimal.setFont(&font);
    minimal.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    minimal.setColour(juce::TextButton::textColourOnId, juce::Colour(0xffeb6046));
    // Keeps "off", "on", "disabled" and "on disabled", so both text colours set above have an
    // enabled and a disabled cell.
    for (const auto& s : buttonStates)
        if (s.state == juce::Button::buttonNormal)
            sheet.cell(button(minimal, 90, 24, s.on, s.state, s.enabled, "Bypass"), s.caption);

    sheet.row("ThumbSliderLookAndFeel\nfader cap");
    auto& cap = sheet.box("fixture:fader_thumb");
    auto& thumb = sheet.lookAndFeel<vj::ThumbSliderLookAndFeel>(cap.getImage("vthumb"), -1, 0.5f);
    for (double v : {0.0, 0.5, 1.0})
        sheet.cell(slider(thumb, juce::Slider::LinearVertical, 40, 130, v), valueCaption(v));
    sheet.cell(slider(thumb, juce::Slider::LinearHorizontal, 160, 60, 0.3), "horizontal 0.30");
    sheet.cell(slider(thumb, juce::Slider::LinearVertical, 40, 130, 0.5, false), "disabled");

    sheet.row("HighlightLookAndFeel\naround the theme");
    auto& highlight = sheet.lookAndFeel<vj::HighlightLookAndFeel>(&theme, false, juce::BorderSize<int>(1));
    // Draws the button and the label once without and once with write_enable set to true. The flag
    // travels as a component property, so it has to be set on each widget and not on the
    // look-and-feel.
    for (bool writeEnabled : {false, true})
    {
        auto b = button(highlight, 110, 28, false, juce::Button::buttonNormal, true, "Save");
        b->getProperties().set("write_enable", writeEnabled);
        sheet.cell(std::move(b), writeEnabled ? "write_enable" : "plain");
        auto label = std::make_unique<juce::Label>("label", "Threshold");
        label->setLookAndFeel(&highlight);
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        label->setSize(110, 24);
        label->getProperties().set("write_enable", writeEnabled);
        sheet.cell(std::move(label), writeEnabled ? "label, write_enable" : "label");
    }
}

// The theme is a shared instance that the sheet does not own, so it is passed straight to the
// widgets and not through lookAndFeel(). The sheet's destructor still detaches it from them.
void addTheme(Sheet& sheet)
{
    auto& theme = vj::SnowWhiteTheme::getSharedInstance();
    sheet.row("SnowWhiteTheme\ntext and toggle buttons");
    for (const auto& s : buttonStates)
        if (!s.on)
            sheet.cell(button(theme, 90, 28, false, s.state, s.enabled, "Cancel"), s.caption);
    for (bool on : {false, true})
        for (bool enabled : {true, false})
            sheet.cell(button<juce::ToggleButton>(theme, 150, 24, on, juce::Button::buttonNormal, enabled,
                                                  "Confirm overwrite"),
                       juce::String(on ? "ticked" : "not ticked") + (enabled ? "" : ", disabled"));

    sheet.row("SnowWhiteTheme\ncombo box, text editors, scroll bars");
    for (bool enabled : {true, false})
    {
        auto combo = std::make_unique<juce::ComboBox>();
        combo->setLookAndFeel(&theme);
        combo->addItem("Rev. VU", 1);
        // The item must exist before it can be selected. Its id is 1 because JUCE reserves 0 for
        // "nothing selected".
        combo->setSelectedId(1, juce::dontSendNotification);
        combo->setSize(140, 28);
        combo->setEnabled(enabled);
        sheet.cell(std::move(combo), enabled ? "combo box" : "disabled");
    }
    for (bool multi : {false, true})
    {
        auto editor = std::make_unique<juce::TextEditor>();
        // Comes before setText(), because a TextEditor gives text its colour when the text is
        // inserted, and that colour is looked up through the look-and-feel.
        editor->setLookAndFeel(&theme);
        editor->setMultiLine(multi);
        editor->setText(multi ? "Two lines\nof text" : "Preset name");
        editor->setSize(140, multi ? 48 : 26);
        sheet.cell(std::move(editor), multi ? "multi-line editor" : "editor");
    }
    for (bool vertical : {true, false})
    {
        auto bar = std::make_unique<juce::ScrollBar>(vertical);
        bar->setLookAndFeel(&theme);
        // The limits come first, because the current range is constrained to them. The second
        // argument of setCurrentRange() is a length, so the thumb covers 30 to 70 of 0 to 100.
        bar->setRangeLimits(0.0, 100.0);
        bar->setCurrentRange(30.0, 40.0);
        bar->setSize(vertical ? theme.getDefaultScrollbarWidth() : 200,
                     vertical ? 140 : theme.getDefaultScrollbarWidth());
        sheet.cell(std::move(bar), vertical ? "vertical" : "horizontal");
    }

    sheet.row("SnowWhiteTheme\npopup menu, title bar");
    // Calls the theme's drawing methods directly, so no real menu has to be opened. The lambda
    // runs during the snapshot, after this function has returned; it captures only the shared
    // theme, and the items are local to it.
    auto menu = std::make_unique<Painted>(
        [&theme](juce::Graphics& g, juce::Component& c)
        {
            theme.drawPopupMenuBackground(g, c.getWidth(), c.getHeight());
            const struct
            {
                bool separator, active, highlighted, ticked, subMenu;
                const char* text;
                const char* shortcut;
            } items[] = {{false, true, false, false, false, "Copy preset", "Ctrl+C"},
                         {false, true, true, false, false, "Paste preset", "Ctrl+V"},
                         {false, true, false, true, false, "Show scribbles", ""},
                         {true, true, false, false, false, "", ""},
                         {false, true, false, false, true, "Banks", ""},
                         {false, false, false, false, false, "Restore factory bank", ""}};
            int y = 4;
            for (const auto& item : items)
            {
                const int h = item.separator ? 8 : 24;
                theme.drawPopupMenuItem(g, {0, y, c.getWidth(), h}, item.separator, item.active,
                                        item.highlighted, item.ticked, item.subMenu, item.text, item.shortcut,
                                        nullptr, nullptr);
                y += h;
            }
        });
    // The height must match the items in the lambda: 4 above, five entries of 24, one separator of
    // 8 and 4 below, 136 in all. Adding an item means changing this sum too.
    menu->setSize(220, 4 + 5 * 24 + 8 + 4);
    sheet.cell(std::move(menu), "popup menu");

    // The last argument keeps the window off the desktop, so it can be placed in the sheet as an
    // ordinary child component.
    auto window = std::make_unique<juce::DocumentWindow>("Preferences", juce::Colours::white,
                                                         juce::DocumentWindow::allButtons, false);
    window->setLookAndFeel(&theme);
    // With a native title bar the system would draw it; this leaves the drawing to the
    // look-and-feel.
    window->setUsingNativeTitleBar(false);
    window->setTitleBarHeight(28);
    window->setSize(300, 120);
    sheet.cell(std::move(window), "document window");
}

// Returns the exit code 1, so that a caller can report and leave, or note the failure, in one
// expression.
int fail(const juce::String& message)
{
    std::cerr << "vantor_widget_sheet: " << message << std::endl;
    return 1;
}
} // namespace

int main(int argc, char* argv[])
{
    // Must come before any other JUCE GUI object and outlive them all, so it is the first local of
    // main.
    const juce::ScopedJuceInitialiser_GUI juce;
    if (argc != 3)
        return fail("usage: vantor_widget_sheet <asset-dir> <output-dir>");
    // Relative arguments are resolved against the working directory. An absolute path is taken as
    // it is, since getChildFile() ignores the parent then.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto assetDir = cwd.getChildFile(argv[1]);
    const auto outputDir = cwd.getChildFile(argv[2]);

    int result = 0;
    {
        // Declared before the sheet and so destroyed after it, because the sheet owns
        // look-and-feels that were created from this repository.
        vj::StuffRepository repository;
        Sheet sheet(assetDir);
        addBoxWidgets(sheet);
        addSpriteWidgets(sheet, repository);
        addSmallWidgets(sheet);
        addTheme(sheet);
        sheet.finish();
        // Checked only after all rows are built, so one run names every missing box. Nothing has
        // been written by then.
        if (!sheet.getMissingBoxes().isEmpty())
            return fail("boxes missing in " + assetDir.getFullPathName() + ": " +
                        sheet.getMissingBoxes().joinIntoString(", "));

        outputDir.createDirectory();
        for (int scale : {1, 2})
        {
            // The override is set before the snapshot so that the widgets draw for the same scale
            // as the image. The layout stays 1240 wide; the image is 1240 pixels wide at scale 1
            // and 2480 at scale 2.
            vj::setDisplayScaleOverride(scale);
            const auto image = sheet.createComponentSnapshot(sheet.getLocalBounds(), true, (float)scale);
            const auto file = outputDir.getChildFile("widget-sheet@" + juce::String(scale) + "x.png");
            // A failed write does not end the loop, so the other scale is still tried. The exit
            // code stays 1 even if that one succeeds.
            if (vj::writePngFile(image, file).failed())
                result = fail("cannot write " + file.getFullPathName());
        }
        vj::setDisplayScaleOverride(0);
    }
    return result;
}

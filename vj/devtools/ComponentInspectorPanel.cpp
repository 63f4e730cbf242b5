/*
 * Shows the name, bounds, scale, look and feel, font and sprite anchor of one inspected component
 * and lets the user change most of them live. Construction takes the shared state, builds the
 * children, lays them out and fills them, in that order. From then on control runs in a circle: a
 * control's callback changes the component, and refresh copies the component's state back into the
 * controls without notifications. Controls are told apart by component ID, which ties together
 * building, layout and callbacks. Fonts and settings are shared by the panels of the process and
 * counted by live panels.
 */
#include "vj/devtools/ComponentInspectorPanel.h"

#include "vj/core/PluginResources.h"
#include "vj/core/base/Folders.h"
#include "vj/core/base/SettingsFile.h"
#include "vj/gui/LabelStyle.h"
#include "vj/gui/LayoutGuides.h"
#include "vj/gui/ProSlider.h"
#include "vj/gui/SpriteLookAndFeel.h"
#include "vj/gui/box/StuffRepository.h"
#include "vj/gui/box/TypefaceFiles.h"

#include <cmath>
#include <iterator>
#include <vector>

namespace vj
{

namespace
{

struct FontEntry
{
    juce::Font font;
    // Decides the font's submenu: getFontMenuName puts repository fonts under "Embedded" whatever
    // their initial.
    bool fromRepository = false;
};

/** What every panel of the process shares; built by the first panel, released by the last. */
struct SharedInspectorState
{
    int livePanels = 0;
    // A font is known by its index here: fontIndex holds it and the font menu uses it plus one as
    // item ID. The list is filled by the first panel and cleared by the last, so an index keeps
    // its meaning while a panel lives.
    std::vector<FontEntry> fonts;
    std::unique_ptr<SettingsFile> settings;
};

SharedInspectorState& shared()
{
    // Built on the first call, so it does not depend on the order in which statics of other
    // sources are initialised.
    static SharedInspectorState state;
    return state;
}

// Null when there are no plug-in resources; callers then go on without embedded fonts and named
// looks.
StuffRepository* assetRepository()
{
    auto* resources = PluginResources::getInstance();
    return resources != nullptr ? resources->getStuffRepository() : nullptr;
}

void acquireSharedState()
{
    auto& state = shared();
    // The old count is tested: only the step from 0 to 1 builds the state, later panels just add
    // to the count.
    if (state.livePanels++ > 0)
        return;

    // Repository fonts come first, installed ones after them. refresh searches from the back, so
    // an installed font wins over an embedded one with the same name and style.
    if (auto* repository = assetRepository())
        for (const auto& name : repository->getTypefaceNames())
            if (auto typeface = repository->getTypeface(name))
                state.fonts.push_back({juce::Font(typeface), true});
    // Each installed style becomes an entry of its own. The height of 20 is nominal, as applyFont
    // sets its own height on the copy it gives to a label.
    for (const auto& name : juce::Font::findAllTypefaceNames())
        for (const auto& style : juce::Font::findAllTypefaceStyles(name))
            state.fonts.push_back({juce::Font(name, style, 20.0f), false});

    state.settings = std::make_unique<SettingsFile>(getHomeFolder().getChildFile(".ComponentInspector"),
                                                    SettingsFile::Saving::onEveryChange);
}

void releaseSharedState()
{
    auto& state = shared();
    // Each call must match one acquireSharedState. The last one drops the fonts and the settings
    // here, so they do not wait for the static's destruction at exit.
    if (--state.livePanels > 0)
        return;
    state.fonts.clear();
    state.settings.reset();
}

const char* const kAnchorKey = "anchor_index";

// One choice of the anchor combo box. The name is also pasted after "Justification::" by the copy
// button, so it must stay a valid juce::Justification name.
struct AnchorItem
{
    const char* name;
    // Sum of juce::Justification flags, used as the combo box item ID as well; it must therefore
    // be unique and not 0. For example topLeft is left (1) + top (8) = 9.
    int justification;
};

// The settings store the index into this table, so a changed order changes what a stored choice
// means.
const AnchorItem kAnchors[] = {{"topLeft", 9},      {"centredTop", 12},    {"topRight", 10},
                               {"centredLeft", 33}, {"centred", 36},       {"centredRight", 34},
                               {"bottomLeft", 17},  {"centredBottom", 20}, {"bottomRight", 18}};

// Component ID and text of each caption. The position is the row number that layOut_ passes to
// inRow, so a caption inserted in the middle shifts the rows of the controls after it.
const char* const kCaptions[][2] = {{"nameCaption", "Name:"},
                                    {"boundsCaption", "Bounds:"},
                                    {"scaleCaption", "Scale:"},
                                    {"lafCaption", "Look & Feel:"},
                                    {"fontCaption", "Font:"},
                                    {"anchorCaption", "SpriteFrames anchor:"},
                                    {"inspectOtherCaption", "Inspect other:"},
                                    {"utilitiesCaption", "Utilities:"}};

// Common look of the panel's sliders; only range and step differ. The text box is read-only, so
// values change by the buttons or by dragging them.
ProSlider::Options sliderOptions(double minimum, double maximum, double interval)
{
    ProSlider::Options options;
    options.minimum = minimum;
    options.maximum = maximum;
    options.interval = interval;
    options.style = juce::Slider::IncDecButtons;
    options.incDecButtonMode = juce::Slider::incDecButtonsDraggable_Vertical;
    options.dragSensitivity = 5000;
    options.textBoxPosition = juce::Slider::TextBoxLeft;
    options.textBoxReadOnly = true;
    options.textBoxWidth = 40;
    options.textBoxHeight = 20;
    options.colours = {{juce::Slider::textBoxTextColourId, juce::Colours::black},
                       {juce::Slider::textBoxBackgroundColourId, juce::Colours::white}};
    return options;
}

/** A read-only value field in its own colours: a text editor keeps the colour its text had when
    it was set, and the window's theme arrives after that. */
juce::TextEditor* makeDisplay()
{
    auto* display = new juce::TextEditor();
    display->setReadOnly(true);
    display->setColour(juce::TextEditor::textColourId, juce::Colours::black);
    display->setColour(juce::TextEditor::backgroundColourId, juce::Colours::white);
    return display;
}

juce::String describe(const juce::Font& font)
{
    // For example "Arial (Bold)".
    return font.getTypefaceName() + " (" + font.getTypefaceStyle() + ")";
}

} // namespace

ComponentInspectorPanel::ComponentInspectorPanel(const juce::String& componentName)
    : ComponentContainer(componentName)
{
    // Must come before buildChildren_, which reads the stored anchor from the shared settings.
    // refresh comes last because it looks up the children and the shared fonts.
    acquireSharedState();
    buildChildren_();
    layOut_();
    refresh();
}

ComponentInspectorPanel::~ComponentInspectorPanel()
{
    // Unregisters only from a component that still exists; a live one would otherwise keep calling
    // a destroyed listener.
    if (auto* component = inspected.getComponent())
        component->removeComponentListener(this);
    releaseSharedState();
}

// Finds a child by ID and type. The ID must belong to a child made in buildChildren_, and T must
// be its class or a base of it, as with juce::Slider for the ProSlider children; the result is
// dereferenced, and only debug builds assert that something was found.
template <typename T> T& ComponentInspectorPanel::child_(const juce::String& id)
{
    T* found = nullptr;
    findComponent<T>(id, &found);
    jassert(found != nullptr);
    return *found;
}

// Makes the children in two groups. Most are handed to addComponent and later found by ID through
// child_; those of the font row are members, which the callbacks compare by pointer. Both groups
// carry an ID, because layOut_ places every child by it.
void ComponentInspectorPanel::buildChildren_()
{
    LabelStyle captionStyle;
    captionStyle.justification = juce::Justification::centredRight;
    captionStyle.font = juce::Font();
    for (const auto& caption : kCaptions)
    {
        auto* label = makeInfoLabel(caption[0], captionStyle);
        label->setText(caption[1], juce::dontSendNotification);
        label->setComponentID(caption[0]);
        // The font caption belongs to the font row, so it is held by a member like the row's other
        // controls.
        if (juce::String(caption[0]) == "fontCaption")
        {
            fontCaption.reset(label);
            addAndMakeVisible(*label);
        }
        else
            addComponent(label, true);
    }

    // The ID set here must match the one used in layOut_ and in the callbacks; a child whose ID
    // has no guide in layOut_ gets no bounds.
    const auto addChild = [this](const juce::String& id, juce::Component* component)
    {
        component->setName(id);
        component->setComponentID(id);
        addComponent(component, true);
    };
    const auto addButton = [&](const juce::String& id, const juce::String& text)
    {
        auto* button = new juce::TextButton(text);
        button->addListener(this);
        addChild(id, button);
    };

    auto* nameDisplay = makeDisplay();
    addChild("nameDisplay", nameDisplay);
    addButton("copyNameButton", "Copy");

    // These IDs select the coordinate to change in sliderValueChanged. The step of 1 keeps the
    // values whole, so the casts to int there lose nothing.
    for (const char* id : {"xSlider", "ySlider", "widthSlider", "heightSlider"})
    {
        auto* slider = new ProSlider(id, sliderOptions(-10000.0, 10000.0, 1.0));
        slider->addListener(this);
        addChild(id, slider);
    }
    addButton("copyBoundsButton", "Copy");

    auto* scale = new ProSlider("scaleFactor", sliderOptions(0.1, 10.0, 0.01));
    scale->addListener(this);
    addChild("scaleFactor", scale);

    // Item IDs count from 1, since a combo box uses 0 for no selection. Without a repository the
    // list stays empty.
    auto* lafCombo = new juce::ComboBox();
    if (auto* repository = assetRepository())
        lafCombo->addItemList(repository->getLookAndFeelNames(), 1);
    lafCombo->addListener(this);
    addChild("lafCombo", lafCombo);
    addButton("copyLafButton", "Copy");

    // Counterpart of addChild and addButton for the font row: the caller keeps the button in a
    // member, and it is added as a plain visible child.
    const auto makeFontButton = [this](const juce::String& id, const juce::String& text)
    {
        auto button = std::make_unique<juce::TextButton>(text);
        button->setName(id);
        button->setComponentID(id);
        button->addListener(this);
        addAndMakeVisible(*button);
        return button;
    };
    fontButton = makeFontButton("fontButton", "(click to choose a font)");
    fontPreviousButton = makeFontButton("fontPreviousButton", "<");
    fontNextButton = makeFontButton("fontNextButton", ">");
    writeButton = makeFontButton("fontSerializeButton", "Write");
    fontHeightSlider = std::make_unique<ProSlider>("fontHeightSlider", sliderOptions(2.0, 100.0, 0.5));
    fontHeightSlider->setComponentID("fontHeightSlider");
    fontHeightSlider->addListener(this);
    addAndMakeVisible(*fontHeightSlider);

    auto* anchorCombo = new juce::ComboBox();
    // The item ID carries the justification flags, so anchorPoint_ can read them straight from the
    // selection.
    for (const auto& anchor : kAnchors)
        anchorCombo->addItem(anchor.name, anchor.justification);
    // The stored index is limited to 0 .. 8 for the nine anchors, so a setting out of range still
    // selects an item. It is selected before the listener is added and without a notification, so
    // that restoring the choice does not write it back.
    anchorCombo->setSelectedItemIndex(
        (int)shared().settings->getInteger(kAnchorKey, 0, 0, (juce::int64)std::size(kAnchors) - 1),
        juce::dontSendNotification);
    anchorCombo->addListener(this);
    addChild("anchorCombo", anchorCombo);

    auto* anchorPointDisplay = makeDisplay();
    // refresh clears this field when the component's look and feel has no sprite frames; the grey
    // "(N/A)" then shows.
    anchorPointDisplay->setTextToShowWhenEmpty(
        "(N/A)", anchorPointDisplay->findColour(juce::TextEditor::textColourId).withAlpha(0.5f));
    addChild("anchorPointDisplay", anchorPointDisplay);
    addButton("copyAnchorButton", "Copy");

    addButton("inspectChildButton", "Child Component");
    addButton("inspectParentButton", "Parent Component");
    addButton("snapshotButton", "Take snapshot");
}

// Describes the layout as linear equations between guides, solves them once and then sets all
// bounds. Until solve has run the guides are only terms, so nothing may be evaluated earlier. Each
// control takes its top and bottom from its caption's row and needs exactly two further equations
// for its horizontal edges. The panel's own size also comes out of the solution.
void ComponentInspectorPanel::layOut_()
{
    LinearSystem system("inspector");
    const auto equal = [](const LinearTerm& a, const LinearTerm& b) { a.constrainEqual(b); };

    // Captions, one row under the other.
    std::vector<GuideRectangle> captions;
    for (const auto& caption : kCaptions)
        captions.emplace_back(system, caption[0]);
    // The first caption is the only one with absolute values; every other guide follows from it.
    // With 20 high rows and gaps of 5, row r starts at 5 + 25 * r, so row 7 covers 180 to 200.
    const auto first = captions.front();
    equal(first.left, 5.0f);
    equal(first.top, 5.0f);
    equal(first.width(), 140.0f);
    equal(first.height(), 20.0f);
    for (int i = 1; i < (int)captions.size(); ++i)
    {
        const auto& above = captions[(size_t)i - 1];
        const auto& caption = captions[(size_t)i];
        equal(caption.left, above.left);
        equal(caption.right, above.right);
        equal(caption.top, above.bottom + 5.0f);
        equal(caption.height(), first.height());
    }

    std::vector<std::pair<juce::String, GuideRectangle>> guides;
    // Makes the guide for a control and ties it vertically to its row; the horizontal edges are
    // left to the caller. The ID is kept beside the guide, to find the component once the system
    // is solved.
    const auto inRow = [&](const juce::String& id, int row) -> GuideRectangle&
    {
        guides.emplace_back(id, GuideRectangle(system, id));
        auto& guide = guides.back().second;
        equal(guide.top, captions[(size_t)row].top);
        equal(guide.bottom, captions[(size_t)row].bottom);
        return guide;
    };
    const auto afterCaption = [&](const GuideRectangle& guide, int row)
    { equal(guide.left, captions[(size_t)row].right + 5.0f); };

    // Guides are referred to after later ones are made, so they are copied (terms, not storage).
    const auto boundsX = inRow("xSlider", 1);
    afterCaption(boundsX, 1);
    equal(boundsX.width(), 80.0f);
    const auto boundsY = inRow("ySlider", 1);
    const auto boundsW = inRow("widthSlider", 1);
    const auto boundsH = inRow("heightSlider", 1);
    // Chains the other three sliders to the right with the same width and gaps of 5; they start at
    // 235, 320 and 405, and the last one ends at 485.
    GuideRectangle previous = boundsX;
    for (const auto* guide : {&boundsY, &boundsW, &boundsH})
    {
        equal(guide->left, previous.right + 5.0f);
        equal(guide->width(), boundsX.width());
        previous = *guide;
    }

    const auto nameDisplay = inRow("nameDisplay", 0);
    afterCaption(nameDisplay, 0);
    equal(nameDisplay.right, boundsH.right);
    const auto nameCopy = inRow("copyNameButton", 0);
    equal(nameCopy.left, nameDisplay.right + 5.0f);
    equal(nameCopy.width(), 50.0f);
    // Places a copy button just right of the given guide, as wide as the one in the name row. The
    // guides passed in end at the height slider's right edge, so these buttons line up in one
    // column.
    const auto copyAfter = [&](const juce::String& id, int row, const GuideRectangle& before)
    {
        const auto copy = inRow(id, row);
        equal(copy.left, before.right + 5.0f);
        equal(copy.width(), nameCopy.width());
    };
    copyAfter("copyBoundsButton", 1, boundsH);

    const auto scale = inRow("scaleFactor", 2);
    afterCaption(scale, 2);
    equal(scale.width(), boundsX.width());

    const auto laf = inRow("lafCombo", 3);
    afterCaption(laf, 3);
    equal(laf.right, boundsH.right);
    copyAfter("copyLafButton", 3, laf);

    // The font row is fixed from the right: two square buttons end at the width slider's right
    // edge, 380 to 400 and 360 to 380, and the font button takes what is left from 150 to 360.
    const auto fontNext = inRow("fontNextButton", 4);
    equal(fontNext.right, boundsW.right);
    equal(fontNext.width(), fontNext.height());
    const auto fontPrevious = inRow("fontPreviousButton", 4);
    equal(fontPrevious.right, fontNext.left);
    equal(fontPrevious.width(), fontPrevious.height());
    const auto font = inRow("fontButton", 4);
    equal(font.left, boundsX.left);
    equal(font.right, fontPrevious.left);
    // The font height slider sits under the height slider and the write button under the copy
    // buttons, so the row keeps the columns of the rows above.
    const auto fontSize = inRow("fontHeightSlider", 4);
    equal(fontSize.left, boundsH.left);
    equal(fontSize.right, boundsH.right);
    const auto fontSerialize = inRow("fontSerializeButton", 4);
    equal(fontSerialize.left, nameCopy.left);
    equal(fontSerialize.right, nameCopy.right);

    const auto anchorCombo = inRow("anchorCombo", 5);
    afterCaption(anchorCombo, 5);
    equal(anchorCombo.right, boundsY.right);
    const auto anchorPoint = inRow("anchorPointDisplay", 5);
    equal(anchorPoint.left, boundsW.left);
    equal(anchorPoint.right, boundsH.right);
    const auto anchorCopy = inRow("copyAnchorButton", 5);
    equal(anchorCopy.left, anchorPoint.right + 5.0f);
    equal(anchorCopy.width(), nameCopy.width());

    const auto child = inRow("inspectChildButton", 6);
    equal(child.left, boundsX.left);
    equal(child.right, boundsY.right);
    const auto parent = inRow("inspectParentButton", 6);
    equal(parent.left, boundsW.left);
    equal(parent.right, boundsH.right);

    const auto snapshot = inRow("snapshotButton", 7);
    equal(snapshot.left, nameDisplay.left);
    equal(snapshot.right, nameDisplay.right);

    // The panel ends 5 beyond the rightmost button and the last caption: 540 + 5 wide and 200 + 5
    // high.
    GuidePoint size(system, "size");
    equal(size.x, anchorCopy.right + 5.0f);
    equal(size.y, captions.back().bottom + 5.0f);

    const bool solved = system.solve();
    jassert(solved);
    // jassert does nothing in release builds, where the variable would otherwise count as unused.
    juce::ignoreUnused(solved);

    // Captions are paired with kCaptions by index, which holds because the guides were made from
    // that table in the same order.
    for (size_t i = 0; i < captions.size(); ++i)
        if (auto* caption = findChildWithID(kCaptions[i][0]))
            caption->setBounds(captions[i].toRectangle());
    // Finds direct children only, members and added ones alike; an ID without a child is skipped.
    for (const auto& [id, guide] : guides)
        if (auto* component = findChildWithID(id))
            component->setBounds(guide.toRectangle());
    setSize((int)size.x.evaluate(), (int)size.y.evaluate());
}

// Makes the panel follow another component; null is allowed and leaves the panel without one. The
// listener moves from the old component to the new, and setting the same component again leaves it
// registered once.
void ComponentInspectorPanel::setComponent(juce::Component* component)
{
    if (auto* previous = inspected.getComponent())
        previous->removeComponentListener(this);
    inspected = component;
    if (component != nullptr)
        component->addComponentListener(this);
    // Forgets the font of the previous component, so that refresh looks up the one of a new label.
    fontIndex = -1;
    refresh();
}

// The anchor in the coordinates of the component's parent: the component's position plus a point
// of the sprite frames' area. The component's look and feel must be a SpriteLookAndFeel, as the
// cast is not checked here; refresh tests this before it calls.
juce::Point<int> ComponentInspectorPanel::anchorPoint_(const juce::Component& component)
{
    auto* sprite = dynamic_cast<SpriteLookAndFeel*>(&component.getLookAndFeel());
    const auto frameArea = sprite->getFrames().getBounds();
    const int flags = child_<juce::ComboBox>("anchorCombo").getSelectedId();
    const juce::Justification justification(flags);
    // Neither left nor right means centred, and likewise for top and bottom below. For
    // centredBottom, a frame area of (0, 0, 40, 20) gives (20, 20); with the component at (100,
    // 50) the anchor is (120, 70).
    const int x = justification.testFlags(juce::Justification::left)    ? frameArea.getX()
                  : justification.testFlags(juce::Justification::right) ? frameArea.getRight()
                                                                        : frameArea.getCentreX();
    const int y = justification.testFlags(juce::Justification::top)      ? frameArea.getY()
                  : justification.testFlags(juce::Justification::bottom) ? frameArea.getBottom()
                                                                         : frameArea.getCentreY();
    return component.getPosition() + juce::Point<int>(x, y);
}

// Copies the component's state into the controls. Values are set without notifications, as the
// slider callback would otherwise change the component again and lead back here. Without a
// component the name field says so, the bounds keep their last values and the navigation buttons
// are disabled.
void ComponentInspectorPanel::refresh()
{
    auto* component = inspected.getComponent();
    auto& nameDisplay = child_<juce::TextEditor>("nameDisplay");
    if (component != nullptr)
    {
        nameDisplay.setText(component->getName(), false);
        child_<juce::Slider>("xSlider").setValue(component->getX(), juce::dontSendNotification);
        child_<juce::Slider>("ySlider").setValue(component->getY(), juce::dontSendNotification);
        child_<juce::Slider>("widthSlider").setValue(component->getWidth(), juce::dontSendNotification);
        child_<juce::Slider>("heightSlider").setValue(component->getHeight(), juce::dontSendNotification);
        // A uniform scale s has the determinant s * s: 1.5 gives 2.25, whose root is 1.5 again.
        // The absolute value keeps the root defined for mirroring transforms, whose determinant is
        // negative.
        child_<juce::Slider>("scaleFactor")
            .setValue(std::sqrt(std::abs(component->getTransform().getDeterminant())),
                      juce::dontSendNotification);

        auto& anchorDisplay = child_<juce::TextEditor>("anchorPointDisplay");
        if (dynamic_cast<SpriteLookAndFeel*>(&component->getLookAndFeel()) != nullptr)
        {
            const auto point = anchorPoint_(*component);
            anchorDisplay.setText(juce::String::formatted("(%d, %d)", point.x, point.y), false);
        }
        else
            anchorDisplay.clear();

        // Looks up the label's font only while none is chosen, so a font picked in the panel is
        // not replaced by a later refresh. Without a match fontIndex stays -1 and the next refresh
        // searches again; the height is taken from the label in either case.
        if (auto* label = dynamic_cast<juce::Label*>(component); label != nullptr && fontIndex == -1)
        {
            const auto labelFont = label->getFont();
            const auto& fonts = shared().fonts;
            for (int i = (int)fonts.size(); --i >= 0;)
                if (fonts[(size_t)i].font.getTypefaceName() == labelFont.getTypefaceName() &&
                    fonts[(size_t)i].font.getTypefaceStyle() == labelFont.getTypefaceStyle())
                {
                    fontIndex = i;
                    break;
                }
            fontHeight = labelFont.getHeight();
        }
    }
    else
        nameDisplay.setText("(component deleted!!!)", false);

    // buttonClicked relies on a component for both buttons; they are enabled only where there is a
    // child or a parent to go to.
    child_<juce::Button>("inspectChildButton")
        .setEnabled(component != nullptr && component->getNumChildComponents() > 0);
    child_<juce::Button>("inspectParentButton")
        .setEnabled(component != nullptr && component->getParentComponent() != nullptr);

    // Stepping, writing and resizing need a chosen font. The font button is left enabled, as it is
    // the way to choose the first one.
    const bool validFont = hasValidFont_();
    for (juce::Component* control :
         {(juce::Component*)fontPreviousButton.get(), (juce::Component*)fontNextButton.get(),
          (juce::Component*)writeButton.get(), (juce::Component*)fontHeightSlider.get()})
        control->setEnabled(validFont);
    fontButton->setButtonText(validFont ? fontDescription_() : juce::String("(click to choose a font)"));
    fontHeightSlider->setValue(fontHeight, juce::dontSendNotification);
}

// -1 stands for no font chosen; the upper bound also covers an empty font list.
bool ComponentInspectorPanel::hasValidFont_() const
{
    return fontIndex >= 0 && fontIndex < (int)shared().fonts.size();
}

juce::String ComponentInspectorPanel::fontDescription_() const
{
    // Indexes without a check, so hasValidFont_ must hold.
    return describe(shared().fonts[(size_t)fontIndex].font);
}

// Chooses a font and height, and sets them on the component if it is a label. For other
// components, or none, only the panel's choice changes, which is still enough to write the font to
// a file.
void ComponentInspectorPanel::applyFont(int index, float height)
{
    // Stored first, because hasValidFont_ tests the member and refresh would search for the
    // label's font if it were still -1.
    fontIndex = index;
    fontHeight = height;
    if (auto* label = dynamic_cast<juce::Label*>(inspected.getComponent());
        label != nullptr && hasValidFont_())
        label->setFont(shared().fonts[(size_t)index].font.withHeight(height));
    refresh();
}

// Sorts a font into a submenu by the first letter of its name: "arial" goes to "A" and "7 Segment"
// to "0-#". An empty name yields the terminating zero as its initial and lands in "0-#" too.
juce::String ComponentInspectorPanel::getFontMenuName(const juce::String& typefaceName, bool fromRepository)
{
    if (fromRepository)
        return "Embedded";
    const auto initial = typefaceName.toUpperCase()[0];
    return initial >= 'A' && initial <= 'Z' ? juce::String::charToString(initial) : juce::String("0-#");
}

juce::File ComponentInspectorPanel::getOutputFolder()
{
    const auto desktop = getDesktopFolder();
    // Tries to create a missing desktop folder before falling back to the home folder.
    if (desktop.isDirectory() || desktop.createDirectory().wasOk())
        return desktop;
    return getHomeFolder();
}

void ComponentInspectorPanel::componentMovedOrResized(juce::Component&, bool, bool)
{
    // Called for moves from outside and for those the panel's own sliders cause, so the slider
    // callback needs no refresh after changing the bounds.
    refresh();
}

// Applies a slider to the component. Each of the four bounds sliders changes one value and takes
// the other from the component itself rather than from its slider, so a stale control cannot alter
// it.
void ComponentInspectorPanel::sliderValueChanged(juce::Slider* slider)
{
    auto* component = inspected.getComponent();
    if (component == nullptr)
        return;
    const auto value = slider->getValue();
    const auto id = slider->getComponentID();
    if (id == "xSlider")
        component->setTopLeftPosition((int)value, component->getY());
    else if (id == "ySlider")
        component->setTopLeftPosition(component->getX(), (int)value);
    else if (id == "widthSlider")
        component->setSize((int)value, component->getHeight());
    else if (id == "heightSlider")
        component->setSize(component->getWidth(), (int)value);
    else if (id == "scaleFactor")
    {
        // Replaces the whole transform, so a rotation or translation the component had is lost.
        component->setTransform(juce::AffineTransform::scale((float)value));
        refresh();
    }
    else if (slider == fontHeightSlider.get())
        applyFont(fontIndex, (float)value);
}

void ComponentInspectorPanel::comboBoxChanged(juce::ComboBox* comboBox)
{
    auto* component = inspected.getComponent();
    if (component == nullptr)
        return;
    if (comboBox->getComponentID() == "lafCombo")
    {
        const auto name = comboBox->getText();
        // An empty text means that no look is selected, and nothing is set.
        if (auto* repository = assetRepository(); repository != nullptr && name.isNotEmpty())
            component->setLookAndFeel(repository->getLookAndFeel(name));
    }
    else if (comboBox->getComponentID() == "anchorCombo")
    {
        // Stores the index rather than the item ID, since the index is what buildChildren_
        // restores. The refresh then recomputes the anchor point from the new selection.
        shared().settings->setValue(kAnchorKey, comboBox->getSelectedItemIndex());
        refresh();
    }
}

// Dispatches the buttons in two stages. Those of the font row come first because they work without
// a component; the null test after them lets all later branches, including showChildMenu_ and
// takeSnapshot_, use the component unchecked.
void ComponentInspectorPanel::buttonClicked(juce::Button* button)
{
    auto* component = inspected.getComponent();
    const auto id = button->getComponentID();

    if (button == fontButton.get())
        showFontMenu_();
    else if (button == fontPreviousButton.get() || button == fontNextButton.get())
    {
        // Steps by one without wrapping: at index 0 the previous button gives -1 and at the last
        // font the next button gives the list's size, and both are ignored.
        const int index = fontIndex + (button == fontNextButton.get() ? 1 : -1);
        if (index >= 0 && index < (int)shared().fonts.size())
            applyFont(index, fontHeight);
    }
    else if (button == writeButton.get())
        writeFont_();
    else if (component == nullptr)
        return;
    else if (id == "copyNameButton")
        juce::SystemClipboard::copyTextToClipboard(component->getName());
    else if (id == "copyBoundsButton")
        juce::SystemClipboard::copyTextToClipboard(
            juce::String::formatted("(%d, %d, %d, %d)", component->getX(), component->getY(),
                                    component->getWidth(), component->getHeight()));
    else if (id == "copyLafButton")
    {
        const auto name = child_<juce::ComboBox>("lafCombo").getText();
        if (name.isNotEmpty())
            juce::SystemClipboard::copyTextToClipboard(name);
    }
    else if (id == "copyAnchorButton")
        juce::SystemClipboard::copyTextToClipboard(
            "getComponentBoundsWithAnchor (Justification::" +
            child_<juce::ComboBox>("anchorCombo").getText() + ", Point <int> " +
            child_<juce::TextEditor>("anchorPointDisplay").getText() + ");");
    else if (id == "inspectChildButton")
        showChildMenu_();
    else if (id == "inspectParentButton")
    {
        // Asked for again here, as the component may have lost its parent since the button was
        // enabled.
        if (auto* parent = component->getParentComponent())
            setComponent(parent);
    }
    else if (id == "snapshotButton")
        takeSnapshot_();
}

// Offers the component's children by name and inspects the chosen one. Needs a component, which
// buttonClicked has checked.
void ComponentInspectorPanel::showChildMenu_()
{
    juce::PopupMenu menu;
    auto* component = inspected.getComponent();
    // Item IDs are the child index plus one, because a menu reports 0 when it is dismissed.
    for (int i = 0; i < component->getNumChildComponents(); ++i)
        menu.addItem(i + 1, component->getChildComponent(i)->getName());

    menu.showMenuAsync(
        juce::PopupMenu::Options().withTargetComponent(&child_<juce::Button>("inspectChildButton")),
        [panel = SafePointer<ComponentInspectorPanel>(this)](int result)
        {
            // The menu returns later, when the panel or its component may be gone, so both are
            // looked up again. The result is checked against the current number of children; the
            // choice goes by position, so it picks whichever child is there by then.
            auto* owner = panel.getComponent();
            auto* parent = owner != nullptr ? owner->getComponent() : nullptr;
            if (parent != nullptr && result > 0 && result <= parent->getNumChildComponents())
                owner->setComponent(parent->getChildComponent(result - 1));
        });
}

// Offers the shared fonts in submenus by initial, with the current one ticked.
void ComponentInspectorPanel::showFontMenu_()
{
    juce::PopupMenu embedded, others;
    std::map<juce::String, juce::PopupMenu> byLetter;
    const auto& fonts = shared().fonts;
    for (int i = 0; i < (int)fonts.size(); ++i)
    {
        const auto& entry = fonts[(size_t)i];
        const auto menuName = getFontMenuName(entry.font.getTypefaceName(), entry.fromRepository);
        auto& submenu = menuName == "Embedded" ? embedded : menuName == "0-#" ? others : byLetter[menuName];
        // The ID is the index in the whole list plus one, not the place in the submenu, so a
        // single callback serves all submenus.
        submenu.addItem(i + 1, describe(entry.font), true, i == fontIndex);
    }

    juce::PopupMenu menu;
    menu.addSubMenu("Embedded", embedded);
    menu.addSubMenu("0-#", others);
    // Goes through all 26 letters in order; the map's subscript makes an empty submenu for a
    // letter without fonts.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
    {
        const auto name = juce::String::charToString(letter);
        menu.addSubMenu(name, byLetter[name]);
    }

    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(fontButton.get()),
                       [panel = SafePointer<ComponentInspectorPanel>(this)](int result)
                       {
                           // The font keeps the height chosen so far. The index needs no new
                           // check: a panel that is still alive keeps the shared list unchanged.
                           if (auto* owner = panel.getComponent(); owner != nullptr && result > 0)
                               owner->applyFont(result - 1, owner->fontHeight);
                       });
}

// Writes the chosen typeface, cut down to its Latin-1 glyphs, to a file in the output folder. A
// font without a typeface is passed over.
void ComponentInspectorPanel::writeFont_()
{
    if (!hasValidFont_())
        return;
    const auto& font = shared().fonts[(size_t)fontIndex].font;
    auto typeface = font.getTypefacePtr();
    if (typeface == nullptr)
        return;

    // Name and style form the file name, such as "Arial Bold.bin"; characters a file name may not
    // hold are removed first. The same name, without the extension, is given to the glyph copy.
    const auto file = getOutputFolder().getChildFile(
        juce::File::createLegalFileName(font.getTypefaceName() + " " + font.getTypefaceStyle()) + ".bin");
    const int styleFlags = (font.isBold() ? typefaceBold : 0) | (font.isItalic() ? typefaceItalic : 0);
    auto copy = copyGlyphs(*typeface, file.getFileNameWithoutExtension(), styleFlags, getLatin1GlyphRanges());
    // The file is revealed only when it was written and the Alt key is down at that moment.
    if (writeTypefaceFile(*copy, file) && juce::ModifierKeys::getCurrentModifiers().isAltDown())
        file.revealToUser();
}

// Saves the component as a PNG image in the output folder. Like showChildMenu_ it needs a
// component, checked by buttonClicked.
void ComponentInspectorPanel::takeSnapshot_()
{
    auto* component = inspected.getComponent();
    if (component->getLocalBounds().isEmpty())
        return; // an image without pixels cannot be written as PNG

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Renders at the primary display's scale, so a component of 100 x 50 gives 200 x 100 pixels at
    // scale 2. Without a display the scale is 1.
    const auto scale = display != nullptr ? (float)display->scale : 1.0f;
    const auto image = component->createComponentSnapshot(component->getLocalBounds(), true, scale);

    // Picks a name not yet in use, so earlier snapshots are kept.
    const auto file = getOutputFolder().getNonexistentChildFile("juce_snapshot", ".png", true);
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return;
    juce::PNGImageFormat().writeImageToStream(image, out);
    // The stream is still open when the file is revealed, so buffered data must reach the disk
    // first.
    out.flush();
    if (juce::ModifierKeys::getCurrentModifiers().isAltDown())
        file.revealToUser();
}

} // namespace vj

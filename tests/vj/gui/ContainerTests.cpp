/*
 * Tests two widgets: a ComponentContainer that files children under slash-separated paths, and a
 * ListBoxModelProxy that passes list events on to a delegate. The container tests follow ownership
 * through a count of live components. The proxy tests send mouse clicks through a real list in a
 * window, or call the proxy directly, and compare the log that the delegate keeps.
 */
#include "GuiTestSupport.h"

#include "vj/gui/ComponentContainer.h"
#include "vj/gui/ListBoxModelProxy.h"

namespace vj::test
{
namespace
{

/** A component that counts how many of its kind are alive. */
struct Counted : juce::Component
{
    explicit Counted(const juce::String& name) : juce::Component(name) { ++alive; }
    ~Counted() override { --alive; }
    // Shared by the tests in this file, so each test that uses it has to bring it back to 0.
    static inline int alive = 0;
};

TEST(ComponentContainer, FilesChildrenByPathAndOwnsThem)
{
    {
        ComponentContainer panel("panel");
        auto* knobs = new Counted("knobs");
        panel.addComponent(knobs, true);
        auto* threshold = new Counted("threshold");
        // The third argument is the path of the parent, which must already be filed; threshold
        // becomes a child of knobs and gets the path knobs/threshold.
        panel.addComponent(threshold, true, "knobs");
        auto* label = new juce::Label("caption");
        panel.addComponent(label, false);

        EXPECT_EQ(getComponentPath(*knobs), "knobs");
        EXPECT_EQ(getComponentPath(*threshold), "knobs/threshold");
        EXPECT_EQ(threshold->getParentComponent(), knobs);
        EXPECT_FALSE(label->isVisible());

        juce::Component* found = nullptr;
        EXPECT_TRUE(panel.findComponent("knobs/threshold", &found));
        EXPECT_EQ(found, threshold);
        // A non-null start value shows that a failed search writes null to the result and does not
        // just leave it alone.
        juce::Slider* slider = reinterpret_cast<juce::Slider*>(1);
        EXPECT_FALSE(panel.findComponent("caption", &slider)) << "a label is no slider";
        EXPECT_EQ(slider, nullptr);
        EXPECT_TRUE(panel.findComponent<juce::Component>("caption", nullptr));
        // A trailing slash asks for a child with an empty name, and knobs has none.
        EXPECT_FALSE(panel.hasComponent("knobs/"));
        // Paths start at the panel, so a nested name alone is not enough; findGroupAnywhere()
        // below does search at depth.
        EXPECT_FALSE(panel.hasComponent("threshold"));
        EXPECT_NE(panel.findGroupAnywhere("threshold"), nullptr);

        // A second child of the same name is shown but cannot be found; the first stays in place.
        auto* twin = new Counted("threshold");
        panel.addComponent(twin, true, "knobs");
        EXPECT_EQ(twin->getParentComponent(), knobs);
        EXPECT_TRUE(getComponentPath(*twin).isEmpty());
        // The three left alive are knobs, threshold and twin; the lost one is deleted within the
        // call.
        panel.addComponent(new Counted("lost"), true, "no/such/group");
        EXPECT_EQ(Counted::alive, 3) << "a component given for a missing group is not leaked";

        // Takes knobs and the filed threshold with it, 3 - 2 = 1. The twin has no path, so removal
        // by path does not reach it, and it lives until the panel is destroyed.
        panel.removeComponent("knobs");
        EXPECT_FALSE(panel.hasComponent("knobs"));
        EXPECT_FALSE(panel.hasComponent("knobs/threshold"));
        EXPECT_EQ(Counted::alive, 1) << "the twin is still owned by the panel";
        EXPECT_TRUE(panel.hasComponent("caption"));
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(ComponentContainer, RemovingAComponentClearsThePathsBelowIt)
{
    ComponentContainer panel("panel");
    auto* box = new juce::Component();
    panel.addComponentWithNameAndId("box", "boxId", box, true);
    auto* inner = new Counted("inner");
    panel.addComponent(inner, true, "box");
    panel.setDeleteChildrenOnDestroy(true);

    // With false the components are taken out but not deleted, whatever
    // setDeleteChildrenOnDestroy() says, so both pointers stay valid and the test must delete them
    // itself.
    panel.removeAllComponents(false);
    EXPECT_FALSE(panel.hasComponent("box"));
    EXPECT_TRUE(getComponentPath(*inner).isEmpty());
    EXPECT_EQ(Counted::alive, 1);
    delete inner;
    delete box;

    panel.addComponentWithName("box", new juce::Component(), true);
    EXPECT_FALSE(panel.hasComponent("box/"));
    auto* unnamed = new Counted("");
    panel.addComponent(unnamed, true, "box");
    EXPECT_TRUE(panel.hasComponent("box/")) << "a trailing slash names a child without a name";
    // Removal by pointer deletes the component too, as the count of 0 shows.
    panel.removeComponent(unnamed);
    EXPECT_EQ(Counted::alive, 0);
}

//==============================================================================
struct RecordingDelegate : ListBoxModelProxy::Delegate
{
    int getNumRows(ListBoxModelProxy&) override { return rows; }
    void paintListBoxItem(ListBoxModelProxy&, int row, juce::Graphics&, int, int, bool) override
    {
        calls.add("paint " + juce::String(row));
    }
    void listBoxItemClicked(ListBoxModelProxy&, int row, const juce::MouseEvent&) override
    {
        calls.add("click " + juce::String(row));
    }
    void listBoxItemSlowClicked(ListBoxModelProxy&, int row) override
    {
        calls.add("slow " + juce::String(row));
    }
    void listBoxItemDoubleClicked(ListBoxModelProxy&, int row, const juce::MouseEvent&) override
    {
        calls.add("double " + juce::String(row));
    }
    void deleteKeyPressed(ListBoxModelProxy&, int row) override { calls.add("delete " + juce::String(row)); }
    juce::var getDragSourceDescription(ListBoxModelProxy&, const juce::SparseSet<int>&) override
    {
        return "rows";
    }
    juce::String getTooltipForRow(ListBoxModelProxy&, int row) override { return "tip " + juce::String(row); }

    // Rows 0 to 4 are valid; row 5 is the first one beyond the end.
    int rows = 5;
    // The callbacks that report an event append to this log in the order they arrive. The row
    // count, drag description and tooltip queries leave no entry.
    juce::StringArray calls;
};

// A list of five rows in a test window, driven by the proxy. The member order matters: the window
// is destroyed before the list it shows, the list before the proxy it points to, and the proxy
// before its delegate. The proxy's enabled state is left as constructed, so tests that need events
// enable it first.
struct ProxiedList
{
    ProxiedList() : list("presets", &proxy), window(list, 200, 200)
    {
        proxy.setDelegate(&delegate);
        list.setRowHeight(20);
        list.setBounds(0, 0, 200, 200);
        // Asks the model for its row count, so the delegate must be set before this.
        list.updateContent();
    }

    // The middle of a row as a window position: row 2 covers y 40 to 59, so its point is y = 50 in
    // the list. All five rows take 100 of the 200 pixels, so none needs scrolling.
    juce::Point<float> row(int index) { return window.at(list, {50, index * 20 + 10}); }

    RecordingDelegate delegate;
    ListBoxModelProxy proxy;
    juce::ListBox list;
    TestWindow window;
};

TEST(ListBoxModelProxy, ADisabledProxyOnlyCountsAndPaintsRows)
{
    ProxiedList l;
    EXPECT_EQ(l.proxy.getNumRows(), 5);
    juce::Image image(juce::Image::ARGB, 10, 10, true);
    juce::Graphics g(image);
    l.proxy.paintListBoxItem(1, g, 10, 10, false);
    l.proxy.paintListBoxItem(5, g, 10, 10, false);
    EXPECT_EQ(l.delegate.calls, juce::StringArray({"paint 1"})) << "row 5 is beyond the delegate's rows";

    l.delegate.calls.clear();
    // Neither a real click nor a direct key call may reach the delegate while the proxy is
    // disabled.
    l.window.click(l.row(2));
    l.proxy.deleteKeyPressed(2);
    EXPECT_TRUE(l.delegate.calls.isEmpty());
    EXPECT_TRUE(l.proxy.getDragSourceDescription({}).isVoid());
    EXPECT_TRUE(l.proxy.getTooltipForRow(2).isEmpty());

    l.proxy.setEnabled(true);
    EXPECT_EQ(l.proxy.getTooltipForRow(2), "tip 2");
    EXPECT_EQ(l.proxy.getDragSourceDescription({}).toString(), "rows");
}

TEST(ListBoxModelProxy, ASecondClickOnTheSelectedRowBecomesASlowClick)
{
    ProxiedList l;
    l.proxy.setEnabled(true);
    l.window.click(l.row(1)); // selects the row (JUCE reports that first) and arms the slow click
    EXPECT_FALSE(l.proxy.isSlowClickPending());
    l.window.click(l.row(1)); // starts the wait
    EXPECT_TRUE(l.proxy.isSlowClickPending());
    // Called by hand in place of waiting for the timer; this ends the wait and reports the slow
    // click.
    l.proxy.timerCallback();
    EXPECT_EQ(l.delegate.calls, juce::StringArray({"click 1", "click 1", "slow 1"}));

    // A scroll, a key or a right click cancels or never arms it.
    for (const auto& cancel :
         std::vector<std::function<void()>>{
             [&] { l.proxy.listWasScrolled(); }, [&] { l.proxy.deleteKeyPressed(1); },
             [&] { l.window.click(l.row(1), 0, juce::ModifierKeys::rightButtonModifier); }})
    {
        // Clears what the previous round left armed, so each round begins with a first click.
        l.proxy.listWasScrolled();
        l.delegate.calls.clear();
        l.window.click(l.row(1));
        cancel();
        // Had the cancel not worked, this would be the second click on the row and would start the
        // wait.
        l.window.click(l.row(1));
        EXPECT_FALSE(l.proxy.isSlowClickPending()) << l.delegate.calls.joinIntoString(", ");
    }
}

TEST(ListBoxModelProxy, ADoubleClickIsNoSlowClick)
{
    ProxiedList l;
    l.proxy.setEnabled(true);
    // Selects row 3 and arms the slow click, so the clicks inside the double click could start a
    // wait; none may be pending afterwards.
    l.window.click(l.row(3));
    l.delegate.calls.clear();
    l.window.doubleClick(l.row(3));
    EXPECT_TRUE(l.delegate.calls.contains("double 3"));
    EXPECT_FALSE(l.proxy.isSlowClickPending());
}

} // namespace
} // namespace vj::test

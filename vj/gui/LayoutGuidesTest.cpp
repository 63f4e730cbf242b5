/*
 * Exercises the linear solver and the guides built on it with small systems whose answers can be
 * worked out by hand. Each case creates its own system, so variables and equations do not carry
 * over between cases.
 */
#include "vj/gui/LayoutGuidesTest.h"

#include "vj/gui/LayoutGuides.h"

#include <cmath>

namespace vj
{

namespace
{
// Absolute tolerance for single-precision results, suited to the values of a few hundred used
// here.
bool near(float a, float b)
{
    return std::abs(a - b) < 1.0e-4f;
}

// Constructing this static object is what registers the test with JUCE, whose UnitTest constructor
// adds it to the global list.
LayoutGuidesTest instance;
} // namespace

LayoutGuidesTest::LayoutGuidesTest() : juce::UnitTest("vj::LayoutGuides", {}) {}

LayoutGuidesTest& LayoutGuidesTest::getInstance()
{
    return instance;
}

void LayoutGuidesTest::runTest()
{
    beginTest("Two equations in two variables");
    {
        LinearSystem system("test");
        const auto a = system.addVariable("a");
        const auto b = system.addVariable("b");
        (a + b).constrainEqual(10.0f);
        (a - b).constrainEqual(2.0f);
        expect(system.solve());
        // Adding the equations gives 2a == 12, so a is 6 and b is 4; these small whole numbers are
        // exact in float, so no tolerance is needed.
        expectEquals(a.evaluate(), 6.0f);
        expectEquals(b.evaluate(), 4.0f);
    }

    beginTest("Replacing an equation");
    {
        LinearSystem system("range");
        GuideRange range(system, "range");
        const auto width = system.addVariable("width");
        range.start.constrainEqual(100.0f);
        range.length().constrainEqual(width);
        width.constrainEqual(50.0f);
        expect(system.solve());
        expect(near(range.end.evaluate(), 150.0f));
        // Finds the stored width == 50, the equation with width as its only variable, and
        // overwrites it. The end then moves from 100 + 50 to 100 + 200.
        expect(system.replaceEquation(width, 200.0f));
        expect(!system.isSolved());
        expect(system.solve());
        expect(near(range.end.evaluate(), 300.0f));
    }

    beginTest("Equal gaps");
    {
        LinearSystem system("gaps");
        GuideRectangle area(system, "area"), a(system, "a"), b(system, "b"), c(system, "c");
        area.left.constrainEqual(100.0f);
        area.top.constrainEqual(200.0f);
        for (const auto* r : {&a, &b, &c})
            r->top.constrainEqual(area.top);
        for (const auto* r : {&area, &a, &b, &c})
            r->height().constrainEqual(40.0f);
        a.width().constrainEqual(10.0f);
        b.width().constrainEqual(20.0f);
        c.width().constrainEqual(30.0f);
        // Completes the square system: four rectangles give 16 variables, and the 12 equations
        // above, three from makeEqualGaps and this one make 16.
        makeEqualGaps({a, b, c}, area).constrainEqual(10.0f);
        expect(system.solve());

        // Left and right edges for area, a, b and c. Four gaps of 10 plus widths of 60 put the
        // area's right edge at 100 + 100 = 200.
        const float expected[][2] = {{100, 200}, {110, 120}, {130, 150}, {160, 190}};
        int i = 0;
        for (const auto* r : {&area, &a, &b, &c})
        {
            expect(near(r->left.evaluate(), expected[i][0]));
            expect(near(r->right.evaluate(), expected[i][1]));
            expect(near(r->top.evaluate(), 200.0f));
            expect(near(r->bottom.evaluate(), 240.0f));
            ++i;
        }
    }

    beginTest("Term identity");
    {
        LinearSystem system("identity");
        const auto a = system.addVariable("a");
        const auto b = system.addVariable("b");
        expect(!(a == b));
        const auto copy = a;
        expect(copy == a);
        const auto difference = a - a;
        // Cancelling the last variable also drops the link to the system, leaving a plain
        // constant.
        expect(difference.isConstant() && difference.getConstant() == 0.0f &&
               difference.getSystem() == nullptr);
    }
}

} // namespace vj

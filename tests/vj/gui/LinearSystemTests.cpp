/*
 * Checks the linear equation solver and the layout guides built on it. Tests add variables to a
 * system, combine them into terms and constrain those, then solve and read the values back through
 * the terms or as whole-pixel rectangles. Changing an equation makes an earlier solution invalid
 * until the next solve. Singular, underdetermined and redundant systems are covered too, as are
 * the text forms and the built-in JUCE unit test.
 */
#include "vj/gui/LayoutGuides.h"
#include "vj/gui/LayoutGuidesTest.h"

#include <gtest/gtest.h>

namespace
{

struct TwoVariableCase
{
    const char* description;
    float a1, b1, c1; // a1 * a + b1 * b == c1
    float a2, b2, c2;
    bool solvable;
    // Expected values after solving. They are 0 for the unsolvable cases, because a variable
    // without a solution evaluates to 0.
    float a, b;
};

TEST(LinearSystem, SolvesRegularSquareSystemsAndReportsSingularOnes)
{
    // In the first case 6 + 4 = 10 and 6 - 4 = 2. The second has no a in its first row, so
    // elimination can't start there without a swap. In the last two, subtracting a multiple of the
    // first row removes both variables and leaves 0 = 0 or 0 = 1; both are reported as unsolvable.
    const TwoVariableCase cases[] = {
        {"sum and difference", 1, 1, 10, 1, -1, 2, true, 6, 4},
        {"needs a row swap", 0, 1, 3, 2, 0, 8, true, 4, 3},
        {"scaled copy", 1, 1, 10, 2, 2, 20, false, 0, 0},
        {"contradiction", 1, 1, 10, 1, 1, 11, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.description);
        vj::LinearSystem system("test");
        const auto a = system.addVariable("a");
        const auto b = system.addVariable("b");
        (a * c.a1 + b * c.b1).constrainEqual(c.c1);
        (a * c.a2 + b * c.b2).constrainEqual(c.c2);

        EXPECT_EQ(system.solve(), c.solvable);
        EXPECT_EQ(system.isSolved(), c.solvable);
        EXPECT_EQ(system.isWellDetermined(), c.solvable);
        EXPECT_NEAR(a.evaluate(), c.a, 1e-4);
        EXPECT_NEAR(b.evaluate(), c.b, 1e-4);
    }
}

TEST(LinearSystem, AnUnderdeterminedSystemStaysUnsolved)
{
    vj::LinearSystem system("test");
    const auto a = system.addVariable("a");
    const auto b = system.addVariable("b");
    a.constrainEqual(3.0f);
    // Too few equations is not a failure: solve() returns true, and only isSolved() tells that
    // there is no solution. Even a, which its one equation fixes, isn't enough to make the system
    // solved.
    EXPECT_TRUE(system.solve());
    EXPECT_FALSE(system.isSolved());
    EXPECT_FALSE(system.isWellDetermined());
    // Variables are numbered in the order they were added, so 1 is b.
    EXPECT_EQ(system.getValue(1), 0.0f);
    EXPECT_EQ(b.evaluate(), 0.0f);
}

TEST(LinearSystem, ReplacingAnEquationWithoutASingleVariableEntryFailsAndChangesNothing)
{
    vj::LinearSystem system("test");
    const auto a = system.addVariable("a");
    const auto b = system.addVariable("b");
    (a + b).constrainEqual(10.0f);
    (a - b).constrainEqual(2.0f);
    ASSERT_TRUE(system.solve());
    // The text contains the equations and the solution, so comparing it later shows that neither
    // was touched.
    const auto before = system.toString();

    // Both equations contain a and b together, so there is none on b alone to replace. The
    // constant term below has no variable to look for at all.
    EXPECT_FALSE(system.replaceEquation(b, 3.0f));
    EXPECT_FALSE(system.replaceEquation(vj::LinearTerm(1.0f), 3.0f));
    EXPECT_TRUE(system.isSolved());
    EXPECT_EQ(system.toString(), before);
}

TEST(LinearSystem, ReplacingAnEqualEquationKeepsTheSolution)
{
    vj::LinearSystem system("test");
    const auto a = system.addVariable("a");
    a.constrainEqual(5.0f);
    ASSERT_TRUE(system.solve());
    // The same value again leaves the solution standing. The change to 7 below discards it, and a
    // new solve() is needed before a reads 7.
    EXPECT_TRUE(system.replaceEquation(a, 5.0f));
    EXPECT_TRUE(system.isSolved());
    EXPECT_TRUE(system.replaceEquation(a, 7.0f));
    EXPECT_FALSE(system.isSolved());
    ASSERT_TRUE(system.solve());
    EXPECT_FLOAT_EQ(a.evaluate(), 7.0f);
}

TEST(LinearTerm, TermsOfDifferentSystemsDoNotCombine)
{
    vj::LinearSystem one("one"), two("two");
    auto a = one.addVariable("a");
    const auto b = two.addVariable("b");
    const auto before = a;
    // A term belongs to one system, and adding or subtracting a term of another leaves it
    // unchanged.
    a += b;
    EXPECT_TRUE(a == before);
    a -= b;
    EXPECT_TRUE(a == before);

    vj::LinearTerm constant(2.0f);
    // A plain constant has no system yet, so it takes over that of b, where b is variable 0 with
    // coefficient 1.
    constant += b;
    EXPECT_EQ(constant.getSystem(), &two);
    EXPECT_FLOAT_EQ(constant.getCoefficient(0), 1.0f);
}

TEST(LinearTerm, NormalisingDropsNearZeroPartsAndTheSystemOfAConstant)
{
    vj::LinearSystem system("s");
    const auto a = system.addVariable("a");
    // Both the coefficient and the constant are small enough to count as zero, which leaves a
    // constant 0 without a system.
    const auto t = a * 1.0e-6f + 5.0e-6f;
    EXPECT_TRUE(t.isConstant());
    EXPECT_EQ(t.getConstant(), 0.0f);
    EXPECT_EQ(t.getSystem(), nullptr);
    EXPECT_EQ(t.getFirstVariable(), -1);
    // The variable cancels, so there is nothing to constrain: no equation is added and the result
    // is null.
    EXPECT_EQ((a - a).constrainEqual(0.0f), nullptr);
    EXPECT_EQ(system.getNumEquations(), 0);
}

TEST(LinearTerm, TextFormsListCoefficientsConstantAndSystem)
{
    vj::LinearSystem system("layout");
    const auto a = system.addVariable("a");
    const auto b = system.addVariable("b");
    // A coefficient of 1 or -1 shows only as its sign, and the system's name follows the constant.
    // Without a system, as in the last case, the trailing space remains.
    EXPECT_EQ((a * 2.0f - b + 3.0f).toString(), "2a - b + 3 (in layout)");
    EXPECT_EQ((b - 1.5f).toString(), "b - 1.5 (in layout)");
    EXPECT_EQ(vj::LinearTerm(0.0f).toString(), "0 ");

    (a + b).constrainEqual(10.0f);
    (a - b).constrainEqual(2.0f);
    ASSERT_TRUE(system.solve());
    // Equations are printed with the right-hand side moved to the left, so a + b = 10 reads a + b
    // - 10 == 0.
    EXPECT_EQ(system.toString(), "Linear system: layout\n"
                                 "a + b - 10 (in layout) == 0\n"
                                 "a - b - 2 (in layout) == 0\n"
                                 "\nSolution:\na == 6\nb == 4\n");
}

TEST(LayoutGuides, RectanglesRoundEachEdgeToTheNearestPixelBeforeTakingSizes)
{
    vj::LinearSystem system("s");
    vj::GuideRectangle r(system, "r");
    r.left.constrainEqual(1.7f);
    r.right.constrainEqual(10.2f);
    r.top.constrainEqual(-2.6f);
    r.bottom.constrainEqual(4.4f);
    ASSERT_TRUE(system.solve());
    // The edges 1.7 and 10.2 round to 2 and 10, giving width 8; -2.6 and 4.4 round to -3 and 4,
    // giving height 7. Sizes come from the rounded edges, so rectangles that share an edge meet
    // without a gap or overlap.
    EXPECT_EQ(r.toRectangle(), juce::Rectangle<int>(2, -3, 8, 7));
    EXPECT_EQ(system.getVariableName(0), "r.left");
    EXPECT_EQ(system.getVariableName(3), "r.bottom");
}

TEST(LayoutGuides, EqualGapsComeOutOnWholePixels)
{
    vj::LinearSystem system("gaps");
    vj::GuideRectangle area(system, "area"), a(system, "a"), b(system, "b"), c(system, "c");
    area.left.constrainEqual(100.0f);
    area.top.constrainEqual(200.0f);
    for (const auto* r : {&a, &b, &c})
        r->top.constrainEqual(area.top);
    for (const auto* r : {&area, &a, &b, &c})
        r->height().constrainEqual(40.0f);
    a.width().constrainEqual(10.0f);
    b.width().constrainEqual(20.0f);
    c.width().constrainEqual(30.0f);
    // The area's width is left open and follows from the rest: four gaps of 10 plus 10 + 20 + 30
    // make 100. The lines here give 13 equations for 16 edges; the other three come from
    // makeEqualGaps(), which ties the four gaps together.
    vj::makeEqualGaps({a, b, c}, area).constrainEqual(10.0f);
    ASSERT_TRUE(system.solve());

    EXPECT_EQ(area.toRectangle(), juce::Rectangle<int>(100, 200, 100, 40));
    EXPECT_EQ(a.toRectangle(), juce::Rectangle<int>(110, 200, 10, 40));
    EXPECT_EQ(b.toRectangle(), juce::Rectangle<int>(130, 200, 20, 40));
    EXPECT_EQ(c.toRectangle(), juce::Rectangle<int>(160, 200, 30, 40));
}

TEST(LayoutGuides, EqualGapsOfNoRectanglesIsTheContainerWidth)
{
    vj::LinearSystem system("s");
    vj::GuideRectangle area(system, "area");
    // With no rectangles there is one gap, the whole width, and nothing to set equal. A single
    // rectangle has no inner gap, so that result is the constant 0.
    EXPECT_TRUE(vj::makeEqualGaps({}, area) == area.width());
    EXPECT_EQ(system.getNumEquations(), 0);
    EXPECT_TRUE(vj::makeEqualInnerGaps({area}) == vj::LinearTerm(0.0f));
}

TEST(LayoutGuides, TheBuiltInUnitTestIsRegisteredAndPasses)
{
    auto& test = vj::LayoutGuidesTest::getInstance();
    EXPECT_TRUE(juce::UnitTest::getAllTests().contains(&test));
    EXPECT_EQ(test.getName(), "vj::LayoutGuides");

    juce::UnitTestRunner runner;
    // Failures are read from the results below instead of stopping the run in an assertion.
    runner.setAssertOnFailure(false);
    runner.runTests({&test});
    ASSERT_EQ(runner.getNumResults(), 4);
    for (int i = 0; i < runner.getNumResults(); ++i)
    {
        SCOPED_TRACE(runner.getResult(i)->subcategoryName.toStdString());
        EXPECT_EQ(runner.getResult(i)->failures, 0);
        // A section that checks nothing would also have no failures, so at least one pass is
        // required.
        EXPECT_GT(runner.getResult(i)->passes, 0);
    }
}

TEST(LinearSystem, TheDeterminationCheckEliminatesCoefficientsThatDoNotCancelExactly)
{
    vj::LinearSystem system("large");
    const auto a = system.addVariable("a");
    const auto b = system.addVariable("b");
    (a * 1234567.0f + b).constrainEqual(1.0f);
    (a * 7654321.0f + b * 2.0f).constrainEqual(2.0f);
    // The equations are independent, but the ratio 7654321 / 1234567 is not exact in floating
    // point, so elimination may leave a small remainder. The check needs no solve() beforehand.
    EXPECT_TRUE(system.isWellDetermined());
    (a * 2469134.0f + b * 2.0f).constrainEqual(2.0f);
    EXPECT_FALSE(system.isWellDetermined()) << "the third equation is the first one doubled";
}

} // namespace

/*
 * Builds sets of frames from images held in a repository and checks which picture ends up at which
 * index. The factories take short names and look them up below "/images/", so each test first
 * registers its images under full paths. Where several images compete for a frame, their widths
 * identify them.
 */
#include "vj/gui/box/SpriteFrames.h"
#include "vj/gui/box/StuffRepository.h"

#include <gtest/gtest.h>

using vj::ScaledImage;
using vj::SpriteFrames;

namespace
{
ScaledImage solid(int width, int height, juce::Colour colour = juce::Colours::white)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    return {image, 1};
}
} // namespace

TEST(SpriteFrames, SetFrameIgnoresIndicesOutsideTheSet)
{
    SpriteFrames frames(2);
    // Index 2 is one past the end of a set of two, so both calls must leave the set untouched.
    frames.setFrame(2, solid(4, 4));
    frames.setFrame(-1, solid(4, 4));
    EXPECT_TRUE(frames.getFrame(0).isEmpty());
    EXPECT_TRUE(frames.getFrame(1).isEmpty());

    frames.setFrame(1, SpriteFrames::Frame{solid(4, 4), {3, 2}});
    // Only frame 1 has content, so the bounds are its image moved to (3, 2). The size bounds start
    // at the origin and reach its far corner: 3 + 4 = 7 and 2 + 4 = 6.
    EXPECT_EQ(frames.getBounds(), juce::Rectangle<int>(3, 2, 4, 4));
    EXPECT_EQ(frames.getSizeBounds(), juce::Rectangle<int>(0, 0, 7, 6));
    EXPECT_EQ(SpriteFrames(-3).getNumFrames(), 0);
}

TEST(SpriteFrames, FadeFramesBlendTheOnImageInEvenSteps)
{
    vj::StuffRepository repository;
    repository.addImage("/images/led/on", solid(2, 2, juce::Colours::white));
    auto frames = SpriteFrames::createFadeFrames(repository, "led", 3);
    ASSERT_NE(frames, nullptr);
    ASSERT_EQ(frames->getNumFrames(), 3);
    // Frame i of n has the opacity i / (n - 1), here 0, 0.5 and 1. Half of 255 is no whole number,
    // hence the tolerance of 1.
    const juce::uint8 expected[] = {0, 128, 255};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(frames->getFrame(i).image.getPixelAt(0, 0).getAlpha(), expected[i], 1) << i;

    // A single frame leaves no step between off and on, so the result is null, as it is when the
    // "on" image is absent.
    EXPECT_EQ(SpriteFrames::createFadeFrames(repository, "led", 1), nullptr);
    EXPECT_EQ(SpriteFrames::createFadeFrames(repository, "missing", 3), nullptr);
}

TEST(SpriteFrames, SwitchFramesPreferPressedImagesOverMid)
{
    vj::StuffRepository repository;
    // The widths 1 to 4 serve as labels for the four images in the expectations below.
    const auto up = solid(1, 1), down = solid(2, 1), mid = solid(3, 1), downPressed = solid(4, 1);
    repository.addImage("/images/sw/up", up);
    repository.addImage("/images/sw/down", down);
    repository.addImage("/images/sw/mid", mid);
    repository.addImage("/images/sw/down-pressed", downPressed);

    auto frames = SpriteFrames::createSwitchFrames(repository, "sw", 0);
    ASSERT_NE(frames, nullptr);
    auto width = [&](int i) { return frames->getFrame(i).image.getImage().getWidth(); };
    // "down" supplies the off state and "up" the on state. Frame 2 takes the pressed image, and
    // frame 6 falls back to "mid" because no "up-pressed" was registered.
    EXPECT_EQ(width(0), 2) << "off image";
    EXPECT_EQ(width(4), 1) << "on image";
    EXPECT_EQ(width(2), 4) << "off-pressed replaces mid";
    EXPECT_EQ(width(6), 3) << "mid";
    EXPECT_EQ(SpriteFrames::createSwitchFrames(repository, "sw/", 2), nullptr);
}

TEST(SpriteFrames, StripsAreCutInPhysicalPixels)
{
    vj::StuffRepository repository;
    // 31 rows divided into 3 frames give 10 each by integer division, and the spare row is left
    // out. The scale of 2 is passed on to the frames without affecting the cut.
    repository.addImage("/images/strip", ScaledImage(juce::Image(juce::Image::ARGB, 10, 31, true), 2));
    auto frames = SpriteFrames::createFromStrip(repository, "strip", 3, true);
    ASSERT_EQ(frames->getNumFrames(), 3);
    EXPECT_EQ(frames->getFrame(2).image.getImage().getBounds(), juce::Rectangle<int>(0, 0, 10, 10));
    EXPECT_EQ(frames->getFrame(2).image.getScale(), 2);
    // A missing strip still gives a set, with an empty frame in it, whereas missing numbered
    // images give null.
    EXPECT_TRUE(SpriteFrames::createFromStrip(repository, "absent", 2, false)->getFrame(0).isEmpty());
    EXPECT_EQ(SpriteFrames::createFromNumberedImages(2, repository, "strip%d"), nullptr);
}

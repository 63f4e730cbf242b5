#pragma once

#include "vj/gui/box/AbstractSpriteComponent.h"
#include "vj/gui/box/Box.h"

#include <optional>

namespace vj::box
{

/** A sprite that shows one numbered frame of an asset box, sized to the box's "_hit_test"
    image when it has one; clicks follow that mask. */
class SpriteComponent : public AbstractSpriteComponent
{
public:
    /** With a preload mode the box starts decoding its frames ahead of time. */
    explicit SpriteComponent(Box& box, std::optional<Box::PreloadFrames> preloadMode = std::nullopt);
    SpriteComponent(Box& box, Box::PreloadFrames preloadMode);

    Box& getBox() const noexcept { return box_; }
    int getNumFrames() const override { return box_.getNumFrames(); }

    void paint(juce::Graphics& g) override;
    bool hitTest(int x, int y) override;

private:
    Box& box_;
};

} // namespace vj::box

#pragma once

#include "vj/gui/SpriteLaF.h"

#include <memory>

namespace vj
{

class StuffRepository;

/** Draws button backgrounds from eight state frames: 0 to 3 for toggled off and 4 to 7 for
    toggled on, each normal, mouse over, pressed and disabled. A missing frame falls back to
    the state before it (pressed to over to normal; disabled to normal). */
class SpriteButtonLaF : public SpriteLaF
{
public:
    static constexpr int kNumFrames = 8;

    SpriteButtonLaF();

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
};

/** A switch from the repository images folder/<on> and folder/<off> chosen by orientation (0:
    up/down, 1: down/up, 2: left/right, 3: right/left, 4: on/off) and folder/mid for both
    pressed frames; null when neither the on nor the off image exists. */
std::unique_ptr<SpriteButtonLaF> createSpriteSwitchLaF(const StuffRepository& repository, juce::String folder,
                                                       int orientation);
/** A push button from folder/released and folder/pressed; null unless both exist. */
std::unique_ptr<SpriteButtonLaF> createSpritePushButtonLaF(const StuffRepository& repository,
                                                           juce::String folder);

} // namespace vj

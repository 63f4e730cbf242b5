/*
 * Picks a button's frame from its toggle, enabled, pressed and mouse-over state, and builds
 * ready-filled look-and-feels from repository images. The two factories fill only some of the
 * eight slots and rely on the drawing code to fall back when a slot is empty. Both return null
 * when the images they need are missing, so callers must check the result.
 */
#include "vj/gui/SpriteButtonLaF.h"

#include "vj/gui/box/StuffRepository.h"

namespace vj
{

SpriteButtonLaF::SpriteButtonLaF() : SpriteLaF(kNumFrames) {}

void SpriteButtonLaF::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                           bool highlighted, bool down)
{
    const float opacity = button.isEnabled() ? 1.0f : getDisabledOpacity();
    const int base = button.getToggleState() ? 4 : 0;
    // The state's frame first, then its fall-backs; -1 ends a list.
    int candidates[] = {base, -1, -1};
    // A button that is toggled on and pressed tries 6, 5, then 4; a disabled one tries 7, then 4,
    // and either frame is dimmed.
    if (!button.isEnabled())
        candidates[0] = base + 3, candidates[1] = base;
    else if (down)
        candidates[0] = base + 2, candidates[1] = base + 1, candidates[2] = base;
    else if (highlighted)
        candidates[0] = base + 1, candidates[1] = base;
    // The first frame that has an image ends the search; if none has one, nothing is drawn.
    for (int index : candidates)
        if (index < 0 || drawFrame_(g, index, opacity))
            return;
}

namespace
{
juce::String withTrailingSlash(juce::String folder)
{
    if (!folder.endsWithChar('/'))
        folder << "/";
    return folder;
}
} // namespace

std::unique_ptr<SpriteButtonLaF> createSpriteSwitchLaF(const StuffRepository& repository, juce::String folder,
                                                       int orientation)
{
    // The first name of each row is the on image: orientation 2 shows left when on and right when
    // off.
    static const char* const names[][2] = {
        {"up", "down"}, {"down", "up"}, {"left", "right"}, {"right", "left"}, {"on", "off"}};
    if (!juce::isPositiveAndBelow(orientation, (int)std::size(names)))
        return nullptr;
    folder = withTrailingSlash(folder);
    const auto on = folder + names[orientation][0], off = folder + names[orientation][1],
               mid = folder + "mid";
    if (!repository.hasImage(on) && !repository.hasImage(off))
        return nullptr;
    auto lookAndFeel = std::make_unique<SpriteButtonLaF>();
    if (repository.hasImage(off))
        lookAndFeel->setFrame(0, repository.getImage(off), {});
    if (repository.hasImage(on))
        lookAndFeel->setFrame(4, repository.getImage(on), {});
    // Without a mid image the pressed frames stay empty, and a press shows the resting image
    // because the mouse-over frames are never set here.
    if (repository.hasImage(mid))
    {
        lookAndFeel->setFrame(2, repository.getImage(mid), {});
        lookAndFeel->setFrame(6, repository.getImage(mid), {});
    }
    return lookAndFeel;
}

std::unique_ptr<SpriteButtonLaF> createSpritePushButtonLaF(const StuffRepository& repository,
                                                           juce::String folder)
{
    folder = withTrailingSlash(folder);
    if (!repository.hasImage(folder + "pressed") || !repository.hasImage(folder + "released"))
        return nullptr;
    auto lookAndFeel = std::make_unique<SpriteButtonLaF>();
    // Only the toggled-off frames are filled, so this suits buttons whose toggle state stays off.
    lookAndFeel->setFrame(0, repository.getImage(folder + "released"), {});
    lookAndFeel->setFrame(2, repository.getImage(folder + "pressed"), {});
    return lookAndFeel;
}

} // namespace vj

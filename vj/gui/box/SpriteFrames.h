#pragma once

#include "vj/gui/box/ScaledImage.h"

#include <memory>
#include <vector>

namespace vj
{

class StuffRepository;

/** An ordered set of scaled images, each drawn at its own logical position: the frames of a
    sprite. Builders fill a set from repository images or files by naming conventions. */
class SpriteFrames
{
public:
    struct Frame
    {
        ScaledImage image;
        juce::Point<int> position;

        bool isEmpty() const { return image.isNull() && position.isOrigin(); }
    };

    explicit SpriteFrames(int count);

    int getNumFrames() const noexcept { return (int)frames_.size(); }
    const Frame& getFrame(int index) const;
    const std::vector<Frame>& getFrames() const noexcept { return frames_; }
    void setFrame(int index, const Frame& frame);
    void setFrame(int index, const ScaledImage& image) { setFrame(index, Frame{image, {}}); }

    void drawFrame(juce::Graphics& g, int index, bool enabled) const;
    /** Union of the frames' bounds at their positions; empty frames do not count. */
    juce::Rectangle<int> getBounds() const;
    /** (0, 0, right edge, bottom edge) of getBounds(). */
    juce::Rectangle<int> getSizeBounds() const;

    float getDisabledOpacity() const noexcept { return disabledOpacity_; }
    void setDisabledOpacity(float opacity) noexcept { disabledOpacity_ = opacity; }

    /** 0: the hit area is hitRectangle; 1: the circle inscribed in hitEllipse. */
    int hitShape = 0;
    juce::Rectangle<float> hitEllipse;
    juce::Rectangle<int> hitRectangle;

    bool saveAsStrip(const juce::File& folder, const juce::String& name) const;
    bool saveAsFiles(const juce::File& folder, const juce::String& namePattern) const;

    /** Orientation 0: up/down, 1: down/up, 2: left/right, 3: right/left, 4: on/off (on name first). */
    static std::unique_ptr<SpriteFrames> createSwitchFrames(const StuffRepository& repository,
                                                            juce::String folder, int orientation);
    static std::unique_ptr<SpriteFrames> createPushButtonFrames(const StuffRepository& repository,
                                                                const juce::String& folder);
    static std::unique_ptr<SpriteFrames> createFadeFrames(const StuffRepository& repository,
                                                          const juce::String& folder, int count);
    static std::unique_ptr<SpriteFrames> createOnOffFrames(const StuffRepository& repository,
                                                           const juce::String& folder);
    static std::unique_ptr<SpriteFrames> createFromStrip(const StuffRepository& repository,
                                                         const juce::String& name, int count, bool vertical);
    static std::unique_ptr<SpriteFrames>
    createFromNumberedImages(int count, const StuffRepository& repository, const juce::String& pattern);
    static std::unique_ptr<SpriteFrames> createFromNumberedFiles(int count, const juce::File& folder,
                                                                 const juce::String& pattern);
    static std::unique_ptr<SpriteFrames> createFromFolder(const juce::File& folder,
                                                          const juce::String& wildcard);

private:
    std::vector<Frame> frames_;
    mutable juce::Rectangle<int> boundsCache_;
    float disabledOpacity_ = 0.5f;
};

} // namespace vj

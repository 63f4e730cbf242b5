#pragma once

#include "vj/gui/ComponentContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vj
{

class ProSlider;

/** Developer panel that shows and edits one live component: name, bounds, scale, look-and-feel,
    label font and the anchor point of its sprite frames; copies those values as text, walks to
    children and parent, writes the current font as a typeface file and saves snapshots.

    The font list (asset-repository typefaces, then every system typeface in every style) and the
    settings file ".ComponentInspector" in the home folder are shared by all panels of the process:
    the first panel builds them and the last one releases them. Files go to the desktop folder,
    which is created when missing; the home folder takes them when it cannot be. Message thread
    only. */
class ComponentInspectorPanel : public ComponentContainer,
                                private juce::ComponentListener,
                                private juce::Slider::Listener,
                                private juce::ComboBox::Listener,
                                private juce::Button::Listener
{
public:
    explicit ComponentInspectorPanel(const juce::String& componentName);
    ~ComponentInspectorPanel() override;

    /** Inspects the component (none when null), forgetting the font of the previous one. */
    void setComponent(juce::Component* component);
    juce::Component* getComponent() const { return inspected.getComponent(); }

    /** Shows the inspected component's values, without notifications. */
    void refresh();

    /** Stores the font index and height; a label under inspection takes that font. */
    void applyFont(int index, float height);

    int getFontIndex() const noexcept { return fontIndex; }
    float getFontHeight() const noexcept { return fontHeight; }

    /** The submenu of the font menu that lists a font: "Embedded" for the repository's, else the
        upper-cased first letter of the name, or "0-#" when that is no letter A to Z. */
    static juce::String getFontMenuName(const juce::String& typefaceName, bool fromRepository);

    /** Where snapshots and typeface files go: the desktop folder (created when missing), or the
        home folder when the desktop folder cannot be created. */
    static juce::File getOutputFolder();

private:
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox* comboBox) override;
    void buttonClicked(juce::Button* button) override;

    void buildChildren_();
    void layOut_();
    void showChildMenu_();
    void showFontMenu_();
    void writeFont_();
    void takeSnapshot_();
    juce::Point<int> anchorPoint_(const juce::Component& component);
    juce::String fontDescription_() const;
    bool hasValidFont_() const;

    template <typename T> T& child_(const juce::String& id);

    juce::Component::SafePointer<juce::Component> inspected;
    int fontIndex = -1;
    float fontHeight = 10.0f;

    std::unique_ptr<juce::Label> fontCaption;
    std::unique_ptr<juce::TextButton> fontButton, fontPreviousButton, fontNextButton, writeButton;
    std::unique_ptr<ProSlider> fontHeightSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComponentInspectorPanel)
};

} // namespace vj

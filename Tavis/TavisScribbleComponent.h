#pragma once

#include "Tavis/TavisCore.h"
#include "Tavis/TavisCoreListener.h"
#include "vj/gui/box/Box.h"
#include "vj/gui/box/ScaledImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    One scribble note: a text on a strip of paper tape drawn from the "tape_start", "tape_mid" and
    "tape_end" images of the editor's scribble box, at the note's own height (17 to 42 pixels).

    The note is drawn at the tape's natural size and scaled onto its bounds by one transform. Every
    edit (dragging, resizing with the corner handle, the context menu, the text dialog) goes to the
    core; the note moves or changes only when the core reports the change back. The context menu
    and the text dialog are asynchronous and do nothing once the note is gone. Message thread only.
*/
class TavisScribbleComponent : public juce::Component, public TavisCoreListener
{
public:
    static constexpr float kMinHeight = 17.0f;
    static constexpr float kMaxHeight = Scribble::kMaxHeight;
    static constexpr int kMaxTextLength = Scribble::kMaxTextLength;

    /** The note of that id in the core's setup, drawn from the box's images and typeface; a drag
        keeps it inside the area dragArea gives when the drag starts. */
    TavisScribbleComponent(int id, TavisCore& core, vj::box::Box& scribbleBox,
                           std::function<juce::Rectangle<int>()> dragArea);
    ~TavisScribbleComponent() override;

    int getId() const noexcept { return id; }
    const juce::String& getText() const noexcept { return text; }

    /** Reads the note's record: text, size, position and transform. */
    void updateFromSetup();
    /** Opens the "Scribble Text" dialog. */
    void editText();
    /** The context menu; each item carries its action. */
    juce::PopupMenu createMenu();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

    void scribbleTextChanged(int changedId) override;
    void scribbleHeightChanged(int changedId) override;
    void scribblePositionChanged(int changedId) override;

private:
    /** The float height of "tape_start", or the smallest note height when the image is missing. */
    float tapeHeight_() const;
    const Scribble* record_() const;

    const int id;
    TavisCore& core;
    const std::function<juce::Rectangle<int>()> dragAreaNow;
    vj::ScaledImage tapeStart, tapeMid, tapeEnd;
    juce::Font font;
    juce::String text;
    juce::Rectangle<int> naturalBounds;
    juce::AffineTransform transform;
    juce::Component resizer{"resizer"};
    juce::Rectangle<int> dragStartBounds;
    juce::Rectangle<int> dragArea;

    JUCE_DECLARE_NON_COPYABLE(TavisScribbleComponent)
};

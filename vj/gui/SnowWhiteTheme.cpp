/*
 * Paints JUCE widgets in a light, glossy style built from a few shared pieces: a vertical gloss
 * gradient, a sunken white field, a one-pixel edge around an inner face, and shapes or text with a
 * white copy just below them. The constructor loads three typefaces, fills the font table and the
 * tick shape, and sets the colour ids; the drawing callbacks only read these afterwards. A
 * disabled widget is drawn by the same code as an enabled one, with enabledFactor scaling the
 * alpha of most of its colours. Window buttons are created and placed here too, but paint
 * themselves through the same gradient and shape helpers.
 */
#include "vj/gui/SnowWhiteTheme.h"

#include "vj/core/base/Palette.h"
#include "vj/gui/SnowWhiteTypefaces.h"
#include "vj/gui/box/TypefaceFiles.h"

namespace vj
{

namespace
{
const juce::Colour tickShadow{0xFF73171B};
const juce::Colour gripGrey{0xFFC9C8C6};
const juce::Colour white = juce::Colours::white;
const juce::Colour black = juce::Colours::black;

/** The enabled factor of a widget: its drawing alpha. */
float enabledFactor(bool enabled)
{
    return enabled ? 1.0f : 0.4f;
}

juce::Typeface::Ptr load(SnowWhiteTypefaces::Data data)
{
    return loadCustomTypeface(data.bytes, data.size);
}

/** The typeface at the height; the default font when the embedded data did not load. */
juce::Font fontOf(const juce::Typeface::Ptr& typeface, float height)
{
    return typeface != nullptr ? juce::Font(typeface).withHeight(height) : juce::Font(height);
}

/** (x + 1, y + 1) and 2 less in each size, never negative: the face inside a 1-pixel edge. */
juce::Rectangle<float> innerFace(juce::Rectangle<float> r)
{
    // A 10 by 10 area at (0, 0) gives an 8 by 8 face at (1, 1); a width of 1 gives 0 rather than
    // -1.
    return {r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax(r.getWidth() - 2.0f, 0.0f),
            juce::jmax(r.getHeight() - 2.0f, 0.0f)};
}

/** Fills the shape fitted into the area, centred, first in white 1.5 pixels lower, then in ink. */
void fillEngravedShape(juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> area, float alpha)
{
    // Callers inset their buttons by 6 pixels on each side, so a button 12 pixels wide leaves 12 -
    // 12 = 0 and there is nothing to fit the shape into.
    if (area.isEmpty() || shape.isEmpty())
        return;
    auto fitted = shape;
    // The scale comes from the shape's own bounds and keeps its proportions, so callers may build
    // shapes in any unit: the cross of about 1 unit and the restore outline of over 100 units both
    // fill the area.
    fitted.applyTransform(shape.getTransformToScaleToFit(area, true, juce::Justification::centred));
    g.setColour(white);
    g.fillPath(fitted, juce::AffineTransform::translation(0.0f, 1.5f));
    g.setColour(Palette::ink.withAlpha(alpha));
    g.fillPath(fitted);
}

/** The square buttons of the document-window title bar. */
class WindowButton : public juce::Button
{
public:
    WindowButton(const juce::String& name, juce::Path normalShape, juce::Path toggledShape)
        : juce::Button(name), normal_(std::move(normalShape)), toggled_(std::move(toggledShape))
    {
    }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        const float e = enabledFactor(isEnabled());
        const auto inner = getLocalBounds().reduced(1);
        g.setGradientFill(makeGlossGradient((float)inner.getY(), (float)inner.getHeight(), down, e));
        g.fillRect(inner);
        g.setColour(black.withAlpha(e * 0.1f));
        g.drawRect(getLocalBounds(), 1);
        // Lies one pixel inside the gloss fill. For a 24-pixel button, inner spans 1 to 23 and is
        // 22 wide, so this line starts at 2 and is 20 wide, ending at 22.
        g.setColour(white.withAlpha(e * 0.2f));
        g.drawRect(2, 2, inner.getWidth() - 2, inner.getHeight() - 2, 1);
        // The hover fill covers the gloss and the white line but not the dark border, which lies
        // outside inner. It is skipped while the button is pressed, as it would hide the reversed
        // gradient.
        if (highlighted && !down)
        {
            g.setColour(white.withAlpha(e));
            g.fillRect(inner);
        }
        fillEngravedShape(g, getToggleState() ? toggled_ : normal_,
                          juce::Rectangle<int>(6, 6, getWidth() - 12, getHeight() - 12).toFloat(), e);
    }

private:
    juce::Path normal_, toggled_;
};
} // namespace

juce::ColourGradient makeGlossGradient(float y, float height, bool reversed, float alpha)
{
    const auto light = Palette::snow.darker(0.02f).withAlpha(alpha);
    const auto dark = Palette::mist.darker(0.06f).withAlpha(alpha);
    // Reversing swaps the positions, not the colours. With y 0 and height 20, light sits at 0 and
    // dark at 20; reversed, light sits at 20 and dark at 0, which is how a pressed face is shown.
    const float from = reversed ? y + height : y, to = reversed ? y : y + height;
    return juce::ColourGradient(light, 0.0f, from, dark, 0.0f, to, false);
}

juce::ColourGradient makeInsetShadowGradient(float y, float height, float alpha)
{
    juce::ColourGradient gradient(black.withAlpha(alpha), 0.0f, y, white.withAlpha(alpha), 0.0f, y + height,
                                  false);
    // The change from black to white is finished after 14.5% of the height and the rest stays
    // white. On a field 20 pixels high the shadow takes the top 2.9 pixels.
    gradient.addColour(0.145, white.withAlpha(alpha));
    return gradient;
}

SnowWhiteTheme::SnowWhiteTheme()
    : regular_(load(SnowWhiteTypefaces::regular())), semibold_(load(SnowWhiteTypefaces::semibold())),
      bold_(load(SnowWhiteTypefaces::bold()))
{
    // Row i becomes fonts_[i], so the rows must stay in the order of the font indices in the
    // class. An index added there needs its row at the same position here; a row missing at the
    // end would be zero-filled, with no typeface and height 0.
    const struct
    {
        // Null picks the underlined default sans-serif font. That differs from a pointer to an
        // empty Ptr, which goes through fontOf and ends as the plain default font.
        const juce::Typeface::Ptr* typeface;
        float height;
    } table[numFonts] = {{&regular_, 16.0f},  {&regular_, 18.0f}, {&semibold_, 16.0f}, {&semibold_, 18.0f},
                         {&regular_, 16.0f},  {nullptr, 14.7f},   {&semibold_, 18.0f}, {&semibold_, 18.0f},
                         {&semibold_, 18.0f}, {&regular_, 15.0f}, {&regular_, 16.0f},  {&semibold_, 16.0f},
                         {&regular_, 18.0f}};
    for (int i = 0; i < numFonts; ++i)
        fonts_[i] = table[i].typeface != nullptr ? fontOf(*table[i].typeface, table[i].height)
                                                 : juce::Font(juce::Font::getDefaultSansSerifFontName(),
                                                              table[i].height, juce::Font::underlined);

    // The tick is outlined in fractions of a unit square, so drawTickBox can scale one shape to
    // any box size.
    tick_.startNewSubPath(0.2043f, 0.3771f);
    tick_.lineTo(0.3829f, 0.5557f);
    tick_.lineTo(0.7957f, 0.1429f);
    tick_.lineTo(0.9286f, 0.2757f);
    tick_.lineTo(0.3829f, 0.8214f);
    tick_.lineTo(0.0714f, 0.5093f);
    tick_.closeSubPath();

    setColour(juce::Label::textColourId, Palette::ink);
    // An alpha of 254 is neither opaque nor transparent to JUCE's colour tests. It has to stay
    // above 0, because fillTextEditorBackground draws no field for a transparent colour, and the
    // field's rounded corners do not cover the editor's whole rectangle.
    setColour(juce::TextEditor::backgroundColourId, Palette::snow.withAlpha((juce::uint8)254));
    setColour(juce::TextEditor::textColourId, Palette::ink);
    setColour(juce::CaretComponent::caretColourId, Palette::ink);
    setColour(juce::TextEditor::highlightColourId, Palette::accent);
    setColour(juce::TextEditor::highlightedTextColourId, Palette::snow);
    setColour(juce::HyperlinkButton::textColourId, Palette::accent);
    setColour(juce::ProgressBar::foregroundColourId, Palette::accent);
    setColour(juce::ProgressBar::backgroundColourId, Palette::mist);
    setColour(juce::PopupMenu::textColourId, Palette::ink);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, Palette::accent);
    setColour(juce::PopupMenu::highlightedTextColourId, Palette::snow);
    setColour(juce::AlertWindow::textColourId, Palette::ink);
    setColour(juce::ComboBox::textColourId, Palette::ink);
    setColour(juce::ListBox::backgroundColourId, Palette::snow);
}

SnowWhiteTheme& SnowWhiteTheme::getSharedInstance()
{
    // Built once, at the first call, with its typefaces and fonts, and kept until static objects
    // are destroyed at program exit.
    static SnowWhiteTheme instance;
    return instance;
}

const juce::Font& SnowWhiteTheme::getFont(int index) const noexcept
{
    // A negative index, or one from numFonts up, gives the popup menu font instead of reading
    // outside the array.
    return fonts_[juce::isPositiveAndBelow(index, (int)numFonts) ? index : (int)popupMenuFont];
}

void SnowWhiteTheme::fillBackground(juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour(Palette::snow);
    g.fillRect(area);
}

void SnowWhiteTheme::fillSunkenField(juce::Graphics& g, juce::Rectangle<float> area, float alpha)
{
    const auto f = innerFace(area);
    g.setColour(white.withAlpha(alpha));
    g.fillRoundedRectangle(f, 2.0f);
    g.setGradientFill(makeInsetShadowGradient(f.getY(), f.getHeight(), 0.1f));
    g.fillRoundedRectangle(f, 2.0f);
    g.setColour(black.withAlpha(alpha * 0.1f));
    // Moving the outline out by half a pixel puts the 1-pixel stroke exactly on the ring that
    // innerFace left free. For an area from 0 to 20 the face spans 1 to 19, the outline runs at
    // 0.5 and 19.5, and the stroke covers 0 to 1 and 19 to 20. The radius grows by the same half
    // pixel to keep the corners concentric.
    g.drawRoundedRectangle(f.expanded(0.5f), 2.5f, 1.0f);
}

void SnowWhiteTheme::drawGlossButton(juce::Graphics& g, juce::Rectangle<int> area, bool enabled, bool down,
                                     bool highlighted)
{
    const float a = enabledFactor(enabled);
    const auto f = innerFace(area.toFloat());
    g.setGradientFill(makeGlossGradient(f.getY(), f.getHeight(), down, a));
    g.fillRoundedRectangle(f, 2.0f);
    g.setColour(black.withAlpha(a * 0.2f));
    g.drawRoundedRectangle(f.expanded(0.5f), 2.5f, 1.0f);
    g.setColour(white.withAlpha(a * 0.2f));
    // The mirror case of the line above: half a pixel inwards, so the white stroke covers the
    // outermost pixel of the face itself, next to the dark edge.
    g.drawRoundedRectangle(f.reduced(0.5f), 1.5f, 1.0f);
    if (highlighted && !down)
    {
        g.setColour(white.withAlpha(a));
        g.fillRoundedRectangle(f, 2.0f);
    }
}

//==============================================================================
void SnowWhiteTheme::drawScrollbarButton(juce::Graphics& g, juce::ScrollBar& bar, int width, int height,
                                         int direction, bool isVertical, bool mouseOver, bool down)
{
    const float e = enabledFactor(bar.isEnabled());
    g.setColour(Palette::mist.withAlpha(e));
    if (isVertical)
        g.fillRect(0, 0, 1, height);
    else
        g.fillRect(0, 0, width, 1);

    // The face is inset further on the side that carries the edge line, which leaves room for the
    // outline drawn below. For a vertical bar's button of 22 by 21 the face spans 3 to 20 and 2 to
    // 19, so it is 17 pixels square, and the outline surrounds it by one pixel from 2 to 21 and 1
    // to 20.
    const auto face = isVertical ? juce::Rectangle<int>(3, 2, width - 5, height - 4)
                                 : juce::Rectangle<int>(2, 3, width - 4, height - 5);
    // Direction 0, the up arrow, has the plain gradient at rest and the reversed one while
    // pressed. For the other directions the comparison gives the opposite: reversed at rest, plain
    // while pressed.
    g.setGradientFill(
        makeGlossGradient((float)face.getY(), (float)face.getHeight(), (direction == 0) == down, e));
    g.fillRect(face);
    g.setColour(black.withAlpha(e * 0.1f));
    if (isVertical)
        g.drawRect(2, 1, juce::jmax(width - 3, 0), juce::jmax(height - 2, 0), 1);
    else
        g.drawRect(1, 2, juce::jmax(width - 2, 0), juce::jmax(height - 3, 0), 1);
    g.setColour(white.withAlpha(e * 0.2f));
    g.drawRect(face, 1);
    if (mouseOver && !down)
    {
        g.setColour(white.withAlpha(e));
        g.fillRect(face);
    }

    juce::Path arrow;
    // The triangle points up, and each step of direction turns it a quarter clockwise: 0 up, 1
    // right, 2 down, 3 left.
    arrow.addTriangle(-1.0f, 0.5f, 0.0f, -0.5f, 1.0f, 0.5f);
    arrow.applyTransform(
        juce::AffineTransform::rotation((float)direction * juce::MathConstants<float>::halfPi));
    fillEngravedShape(g, arrow, juce::Rectangle<int>(6, 6, width - 12, height - 12).toFloat(), e);
}

void SnowWhiteTheme::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width,
                                   int height, bool isVertical, int thumbStart, int thumbSize, bool, bool)
{
    const float e = enabledFactor(bar.isEnabled());
    g.setColour(Palette::mist.withAlpha(e * 0.3f));
    g.fillRect(x, y, width, height);
    g.setColour(Palette::mist.withAlpha(e));
    if (isVertical)
        g.fillRect(x, y, 1, height);
    else
        g.fillRect(x, y, width, 1);
    // The track stays visible without a thumb. Going on would still draw the grip lines, as they
    // are placed at fixed distances from the thumb's ends.
    if (thumbSize <= 0)
        return;

    // Across the bar the thumb keeps clear of the edge line: in a bar 22 pixels wide at x 0, the
    // line is at 0 and the thumb spans 2 to 21.
    const auto t = isVertical ? juce::Rectangle<int>(x + 2, thumbStart, width - 3, thumbSize)
                              : juce::Rectangle<int>(thumbStart, y + 2, thumbSize, height - 3);
    g.setColour(black.withAlpha(e * 0.1f));
    g.drawRect(t, 1);
    const auto inside = innerFace(t.toFloat());
    g.setColour(Palette::mist.withAlpha(e));
    g.fillRect(inside);
    g.setColour(white.withAlpha(e * 0.2f));
    g.fillRect(inside);

    // End caps fading from the ends into the thumb.
    const int s = juce::jmin(t.getWidth(), t.getHeight());
    const auto snow = Palette::snow.withAlpha(e), clear = Palette::mist.withAlpha(0.0f);
    if (isVertical)
    {
        g.setGradientFill(
            juce::ColourGradient(snow, 0.0f, (float)t.getY(), clear, 0.0f, (float)(t.getY() + s), false));
        g.fillRect(t.getX() + 1, t.getY() + 1, s - 2, s - 2);
        g.setGradientFill(juce::ColourGradient(clear, 0.0f, (float)(t.getBottom() - s), snow, 0.0f,
                                               (float)t.getBottom(), false));
        g.fillRect(t.getX() + 1, t.getBottom() - s, s - 2, s - 1);
    }
    else
    {
        g.setGradientFill(
            juce::ColourGradient(snow, (float)t.getX(), 0.0f, clear, (float)(t.getX() + s), 0.0f, false));
        g.fillRect(t.getX() + 1, t.getY() + 1, s - 2, s - 2);
        g.setGradientFill(juce::ColourGradient(clear, (float)(t.getRight() - s), 0.0f, snow,
                                               (float)t.getRight(), 0.0f, false));
        g.fillRect(t.getRight() - s, t.getY() + 1, s - 1, s - 2);
    }

    // Grip: three pairs of lines near each end.
    const int thickness = isVertical ? t.getWidth() : t.getHeight();
    const int length = juce::jmax(thickness - 10, 0);
    // A vertical thumb from 100 to 140 gets grey lines at 107, 110 and 113 from its top and at
    // 133, 130 and 127 from its bottom, each with a white line in the pixel before it.
    for (int distance : {7, 10, 13})
        for (int at : {(isVertical ? t.getY() : t.getX()) + distance,
                       (isVertical ? t.getBottom() : t.getRight()) - distance})
        {
            if (isVertical)
            {
                g.setColour(white.withAlpha(e));
                g.fillRect(t.getX() + 5, at - 1, length, 1);
                g.setColour(gripGrey.withAlpha(e));
                g.fillRect(t.getX() + 5, at, length, 1);
            }
            else
            {
                g.setColour(white.withAlpha(e));
                g.fillRect(at - 1, t.getY() + 5, 1, length);
                g.setColour(gripGrey.withAlpha(e));
                g.fillRect(at, t.getY() + 5, 1, length);
            }
        }
}

int SnowWhiteTheme::getMinimumScrollbarThumbSize(juce::ScrollBar&)
{
    // JUCE also stops showing the thumb when the track is no longer than this, and then calls
    // drawScrollbar with a thumb size of 0.
    return 22;
}

int SnowWhiteTheme::getDefaultScrollbarWidth()
{
    return 22;
}

int SnowWhiteTheme::getScrollbarButtonSize(juce::ScrollBar& bar)
{
    // One pixel of the bar's thickness belongs to the edge line, so a bar 22 thick gets buttons 21
    // long. That keeps the face in drawScrollbarButton square: 22 - 5 and 21 - 4 are both 17.
    return (bar.isVertical() ? bar.getWidth() : bar.getHeight()) - 1;
}

//==============================================================================
void SnowWhiteTheme::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                          bool highlighted, bool down)
{
    // The colour JUCE passes in is ignored, so a background colour set on a single button does not
    // show in this theme.
    drawGlossButton(g, button.getLocalBounds(), button.isEnabled(), down, highlighted);
}

juce::Font SnowWhiteTheme::getTextButtonFont(juce::TextButton&, int)
{
    return fonts_[textButtonFont];
}

void SnowWhiteTheme::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const float e = enabledFactor(button.isEnabled());
    g.setFont(getTextButtonFont(button, button.getHeight()));
    const auto text = button.getButtonText();
    g.setColour(white.withAlpha(e * 0.75f));
    // The white copy goes one pixel lower and must be drawn first, so that the ink text lies on
    // top. Both boxes are one pixel shorter than the button to make room for the shift: at height
    // 24 the ink box spans 0 to 23 and the white one 1 to 24. The minimum scale of 1 means that
    // long text is cut short, not squeezed.
    g.drawFittedText(text, 0, 1, button.getWidth(), button.getHeight() - 1, juce::Justification::centred, 1,
                     1.0f);
    g.setColour(Palette::ink.withAlpha(e));
    g.drawFittedText(text, 0, 0, button.getWidth(), button.getHeight() - 1, juce::Justification::centred, 1,
                     1.0f);
}

void SnowWhiteTheme::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                      bool down)
{
    // The tick box is a square as high as the button, and the text starts 5 pixels after it: a
    // button of 120 by 24 has its text at 29 with a width of 91.
    const int h = button.getHeight();
    drawTickBox(g, button, 0.0f, 0.0f, (float)h, (float)h, button.getToggleState(), button.isEnabled(),
                highlighted, down);
    g.setColour(Palette::ink.withAlpha(enabledFactor(button.isEnabled())));
    g.setFont(fontOf(regular_, 17.0f));
    g.drawFittedText(button.getButtonText(), h + 5, 0, button.getWidth() - (h + 5), h,
                     juce::Justification::centredLeft, 10);
}

void SnowWhiteTheme::drawTickBox(juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                 bool ticked, bool isEnabled, bool, bool)
{
    const float e = enabledFactor(isEnabled);
    fillSunkenField(g, {x, y, w, h}, e);
    if (!ticked)
        return;
    auto tick = tick_;
    // Maps the unit square onto the face inside the field's 1-pixel edge. In a 20-pixel box at (0,
    // 0) the scale is 18, so the tick's first point, (0.2043, 0.3771), lands at about (4.68,
    // 7.79).
    tick.applyTransform(juce::AffineTransform::scale(w - 2.0f, h - 2.0f).translated(x + 1.0f, y + 1.0f));
    g.setColour(tickShadow.withAlpha(e));
    g.fillPath(tick, juce::AffineTransform::translation(0.0f, 1.0f));
    g.setColour(Palette::accent.withAlpha(e));
    g.fillPath(tick);
}

//==============================================================================
void SnowWhiteTheme::fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                              juce::TextEditor& editor)
{
    // A transparent background colour turns the whole field off, edge included, since
    // drawTextEditorOutline adds nothing. The colour is used for this test only; the fills below
    // have fixed colours.
    if (editor.findColour(juce::TextEditor::backgroundColourId).isTransparent())
        return;
    const float e = enabledFactor(editor.isEnabled());
    const juce::Rectangle<float> bounds(0.0f, 0.0f, (float)width, (float)height);
    // Single-line editors share the sunken field of combo boxes and tick boxes; multi-line ones
    // get a flat fill with the same edge.
    if (!editor.isMultiLine())
    {
        fillSunkenField(g, bounds, e);
        return;
    }
    const auto f = innerFace(bounds);
    g.setColour(Palette::snow.withAlpha(e));
    g.fillRoundedRectangle(f, 2.0f);
    g.setColour(black.withAlpha(e * 0.1f));
    g.drawRoundedRectangle(f.expanded(0.5f), 2.5f, 1.0f);
}

// The edge is already part of fillTextEditorBackground, so nothing is drawn over the text here,
// and an editor with keyboard focus looks like one without.
void SnowWhiteTheme::drawTextEditorOutline(juce::Graphics&, int, int, juce::TextEditor&) {}

//==============================================================================
juce::AlertWindow* SnowWhiteTheme::createAlertWindow(const juce::String& title, const juce::String& message,
                                                     const juce::String& button1, const juce::String& button2,
                                                     const juce::String& button3,
                                                     juce::MessageBoxIconType iconType, int numButtons,
                                                     juce::Component* associatedComponent)
{
    auto* window = juce::LookAndFeel_V2::createAlertWindow(title, message, button1, button2, button3,
                                                           iconType, numButtons, associatedComponent);
    // The alert takes the look of the component it was opened for, which may differ from this
    // theme. Without a component it keeps the look it was created with.
    if (associatedComponent != nullptr)
        window->setLookAndFeel(&associatedComponent->getLookAndFeel());
    return window;
}

void SnowWhiteTheme::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert,
                                  const juce::Rectangle<int>& textArea, juce::TextLayout& layout)
{
    fillBackground(g, alert.getLocalBounds());
    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    layout.draw(g, textArea.toFloat());
    // The constructor sets no outline colour for alerts, so this one is inherited from the base
    // class's colours unless the alert has its own.
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRect(alert.getLocalBounds(), 1);
}

juce::Font SnowWhiteTheme::getAlertWindowMessageFont()
{
    return fonts_[alertFont];
}

juce::Font SnowWhiteTheme::getAlertWindowFont()
{
    return fonts_[alertFont];
}

//==============================================================================
void SnowWhiteTheme::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.setGradientFill(makeGlossGradient(0.0f, (float)height, false, 1.0f));
    g.fillAll();
    g.setColour(black.withAlpha(0.1f));
    g.drawRect(0, 0, width, height, 1);
    g.setColour(white.withAlpha(0.2f));
    g.drawRect(1, 1, juce::jmax(width - 2, 0), juce::jmax(height - 2, 0), 1);
}

void SnowWhiteTheme::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                       bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                       const juce::String& text, const juce::String& shortcutKeyText,
                                       const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        // The separator is two lines, the white one directly below the mist one: in an area 10
        // pixels high at y 0 they take rows 5 and 6.
        const int y = area.getY() + area.getHeight() / 2;
        g.setColour(Palette::mist);
        g.fillRect(area.getX(), y, area.getWidth(), 1);
        g.setColour(white.withAlpha(0.4f));
        g.fillRect(area.getX(), y + 1, area.getWidth(), 1);
        return;
    }

    auto r = area.reduced(1);
    r.setSize(juce::jmax(r.getWidth(), 0), juce::jmax(r.getHeight(), 0));
    // An item's own colour wins over the theme's text colour, but highlighting replaces both. The
    // opacity is applied last, so an inactive item is dimmed in either case, along with its tick
    // dot and submenu arrow, which use the same colour.
    auto colour = textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    const float opacity = isActive ? 1.0f : 0.3f;
    colour = colour.withMultipliedAlpha(opacity);

    auto font = getPopupMenuFont();
    // The font may take at most the row height divided by 1.3. An area 20 pixels high leaves 18
    // after the inset, so a font of height 16 is reduced to about 13.8.
    if (font.getHeight() > (float)r.getHeight() / 1.3f)
        font.setHeight((float)r.getHeight() / 1.3f);

    // This column is reserved for every item, with or without an icon or tick, so that the texts
    // line up. At a row height of 18 it is 18 * 5 / 4 = 22 pixels wide in whole numbers.
    const int iconWidth = juce::jmin(r.getWidth(), r.getHeight() * 5 / 4);
    const auto iconArea = r.withWidth(iconWidth).reduced(3).toFloat();
    if (icon != nullptr)
        icon->drawWithin(g, iconArea,
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         opacity);
    else if (isTicked)
    {
        // For the 22 by 18 column the inset leaves 16 by 12, so the dot is 6 pixels across. An
        // item with an icon gets no dot, even when it is ticked.
        const float diameter = juce::jmin(iconArea.getWidth(), iconArea.getHeight()) * 0.5f;
        g.setColour(colour);
        g.fillEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(iconArea.getCentre()));
    }

    auto textArea = r.withTrimmedLeft(iconWidth);
    if (hasSubMenu)
    {
        // The arrow's size follows the font, after any reduction. With an ascent of 15 it is 9
        // high and 5.4 wide, and the text gives up 9 pixels, so a gap remains beside the arrow.
        // The jmin below keeps a narrow text area from being overdrawn.
        const float k = font.getAscent() * 0.6f, kw = k * 0.6f;
        const float right = (float)textArea.getRight(), centreY = (float)textArea.getCentreY();
        juce::Path arrow;
        arrow.addTriangle(right - kw, centreY - k * 0.5f, right, centreY, right - kw, centreY + k * 0.5f);
        g.setColour(colour);
        g.fillPath(arrow);
        textArea.removeFromRight(juce::jmin(textArea.getWidth(), (int)k));
    }
    textArea.removeFromRight(juce::jmin(textArea.getWidth(), 3));

    g.setColour(colour);
    g.setFont(font);
    g.drawFittedText(text, textArea, juce::Justification::centredLeft, 1);
    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont(font.withHeight(font.getHeight() * 0.75f).withHorizontalScale(0.95f));
        g.drawText(shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

juce::Font SnowWhiteTheme::getPopupMenuFont()
{
    return fonts_[popupMenuFont];
}

//==============================================================================
void SnowWhiteTheme::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                  int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    const float e = enabledFactor(box.isEnabled());
    fillSunkenField(g, {0.0f, 0.0f, (float)width, (float)height}, e);
    const juce::Rectangle<int> face(buttonX + 1, buttonY + 2, buttonW - 3, buttonH - 4);
    drawGlossButton(g, face, box.isEnabled(), isButtonDown, false);

    const float bx = (float)face.getX(), by = (float)face.getY(), bw = (float)face.getWidth(),
                bh = (float)face.getHeight();
    // The arrow is centred on the button face and half as high as it is wide. On a face of 20 by
    // 20 at (0, 0), l is 9 and m is 4.5, so the top edge runs from 5.5 to 14.5 at y 7.75 and the
    // tip is at (10, 12.25).
    const float l = bw * 0.45f, m = l / 2.0f;
    const float y0 = by + bh / 2.0f - m / 2.0f, x0 = bx + bw / 2.0f - m;
    juce::Path arrow;
    arrow.addTriangle(x0, y0, x0 + l, y0, x0 + m, y0 + m);
    g.setColour(box.findColour(juce::ComboBox::textColourId).withMultipliedAlpha(e));
    g.fillPath(arrow);
}

juce::Font SnowWhiteTheme::getComboBoxFont(juce::ComboBox&)
{
    return fonts_[comboBoxFont];
}

//==============================================================================
void SnowWhiteTheme::fillResizableWindowBackground(juce::Graphics& g, int w, int h,
                                                   const juce::BorderSize<int>&, juce::ResizableWindow&)
{
    fillBackground(g, {0, 0, w, h});
}

// Overridden to draw nothing, so a resizable window gets no border from the base class.
void SnowWhiteTheme::drawResizableWindowBorder(juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                               juce::ResizableWindow&)
{
}

void SnowWhiteTheme::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                int, int, const juce::Image*, bool)
{
    if (w <= 0 || h < 2)
        return;
    // The bottom row is kept for the dark separator line, so the gloss is h - 1 high; below a
    // height of 2 no gloss would remain. At h 30 the gloss fills rows 0 to 28, the white frame
    // rows 1 to 27, and the separator is row 29.
    g.setGradientFill(makeGlossGradient(0.0f, (float)(h - 1), false, 1.0f));
    g.fillRect(0, 0, w, h - 1);
    g.setColour(white.withAlpha(0.5f));
    g.drawRect(1, 1, juce::jmax(w - 2, 0), juce::jmax(h - 3, 0), 1);
    g.setColour(black.withAlpha(0.1f));
    g.fillRect(1, h - 1, w - 2, 1);

    g.setFont(fonts_[windowTitleFont]);
    g.setColour(white.withAlpha(0.75f));
    // The title is centred over the full width of the bar; the title space and icon arguments are
    // not used, nor is the active state.
    g.drawText(window.getName(), 0, 1, w, h - 1, juce::Justification::centred, true);
    g.setColour(Palette::ink);
    g.drawText(window.getName(), 0, 0, w, h - 1, juce::Justification::centred, true);
}

juce::Button* SnowWhiteTheme::createDocumentWindowButton(int buttonType)
{
    juce::Path shape;
    const float thickness = 0.25f;
    switch (buttonType)
    {
    case juce::DocumentWindow::closeButton:
        shape.addLineSegment({0.0f, 0.0f, 1.0f, 1.0f}, thickness);
        shape.addLineSegment({1.0f, 0.0f, 0.0f, 1.0f}, thickness);
        return new WindowButton("close", shape, shape);
    case juce::DocumentWindow::minimiseButton:
        shape.addLineSegment({0.0f, 0.5f, 1.0f, 0.5f}, thickness);
        return new WindowButton("minimise", shape, shape);
    case juce::DocumentWindow::maximiseButton:
    {
        shape.addLineSegment({0.5f, 0.0f, 0.5f, 1.0f}, thickness);
        shape.addLineSegment({0.0f, 0.5f, 1.0f, 0.5f}, thickness);
        juce::Path restore;
        // The open line traces the rear window and ends at (45, 100) and (100, 45), exactly on the
        // left and top edges of the front window added below.
        restore.startNewSubPath(45.0f, 100.0f);
        restore.lineTo(0.0f, 100.0f);
        restore.lineTo(0.0f, 0.0f);
        restore.lineTo(100.0f, 0.0f);
        restore.lineTo(100.0f, 45.0f);
        restore.addRectangle(45.0f, 45.0f, 100.0f, 100.0f);
        // Window buttons only fill their shapes, so the outline is turned into a fillable path
        // here. JUCE accepts the same path as source and target. The button shows this shape while
        // toggled, which JUCE sets when the window is full screen.
        juce::PathStrokeType(30.0f).createStrokedPath(restore, restore);
        return new WindowButton("maximise", shape, restore);
    }
    default:
        // An unknown type gives no button; positionDocumentWindowButtons skips null entries for
        // the same reason.
        return nullptr;
    }
}

void SnowWhiteTheme::positionDocumentWindowButtons(juce::DocumentWindow&, int titleBarX, int titleBarY,
                                                   int titleBarW, int titleBarH, juce::Button* minimiseButton,
                                                   juce::Button* maximiseButton, juce::Button* closeButton,
                                                   bool positionTitleBarButtonsOnLeft)
{
    // Square buttons with a 3-pixel margin above and below. In a bar 400 wide and 30 high at x 0
    // the side is 24: from the right the buttons start at 373, 349 and 325, from the left at 3, 27
    // and 51.
    const int side = titleBarH - 6;
    juce::Button* const leftOrder[] = {closeButton, minimiseButton, maximiseButton};
    juce::Button* const rightOrder[] = {closeButton, maximiseButton, minimiseButton};
    int slot = 0;
    for (auto* button : positionTitleBarButtonsOnLeft ? leftOrder : rightOrder)
    {
        // A missing button does not use up a slot, so the others close the gap.
        if (button == nullptr)
            continue;
        const int x = positionTitleBarButtonsOnLeft ? titleBarX + 3 + slot * side
                                                    : titleBarX + titleBarW - 3 - side - slot * side;
        button->setBounds(x, titleBarY + 3, side, side);
        ++slot;
    }
}

void SnowWhiteTheme::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g,
                                              const juce::Path& path, juce::Image& cachedImage)
{
    // The shadow is rendered only while the image is null. It is stored through the reference, so
    // later paints reuse it, and a box without a size is left out because an image needs both
    // dimensions.
    if (cachedImage.isNull() && box.getWidth() > 0 && box.getHeight() > 0)
    {
        cachedImage = juce::Image(juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadow(cachedImage);
        juce::DropShadow(black.withAlpha(0.7f), 8, {0, 2}).drawForPath(shadow, path);
    }
    // drawImageAt uses the alpha of the current colour, so an opaque colour is set first to show
    // the shadow at full strength; the black does not tint it.
    g.setColour(black);
    g.drawImageAt(cachedImage, 0, 0);
    g.setColour(Palette::snow);
    g.fillPath(path);
    g.setColour(black.withAlpha(0.1f));
    g.strokePath(path, juce::PathStrokeType(2.0f));
}

} // namespace vj

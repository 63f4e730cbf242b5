/*
 * Draws one note in natural-size coordinates and turns gestures, menu choices and dialog answers
 * into calls on the core. The setup's record is the source of truth: an edit is written there, the
 * core calls back with the id, and the note then re-reads its record. The constructor leaves the
 * text empty and the width zero, so updateFromSetup has to run once before the note is of use. The
 * record is looked up by id at each use instead of being kept as a pointer, so gestures on a note
 * whose record is gone have no effect.
 */
#include "Tavis/TavisScribbleComponent.h"

#include "Tavis/TavisAlertWindowLookAndFeel.h"
#include "Tavis/TavisPopupMenuLookAndFeel.h"
#include "vj/gui/UserDialogs.h"
#include "vj/gui/WhileAlive.h"

TavisScribbleComponent::TavisScribbleComponent(int scribbleId, TavisCore& c, vj::box::Box& box,
                                               std::function<juce::Rectangle<int>()> dragArea)
    : id(scribbleId), core(c), dragAreaNow(std::move(dragArea))
{
    setName("scribble" + juce::String(id));

    tapeStart = box.getImage("tape_start");
    tapeMid = box.getImage("tape_mid");
    tapeEnd = box.getImage("tape_end");
    // The height is fixed by the tape image; the width stays zero until updateFromSetup has a text
    // to measure.
    naturalBounds = {0, 0, 0, (int)tapeHeight_()};

    if (auto typeface = box.getTypeface("Marker Felt Thin"))
        font = juce::Font(typeface);
    // Sized against the unscaled tape, because paint scales text and tape together: a tape 40
    // pixels high gets a 30 pixel font, whatever height the note is shown at.
    font = font.withHeight(0.75f * tapeHeight_());
    setOpaque(false);

    resizer.setBounds(0, 0, 16, 16);
    resizer.setInterceptsMouseClicks(true, false);
    resizer.setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
    // Mouse events on the handle reach this object through the listener, so the mouse methods
    // below serve two components and tell them apart by eventComponent.
    resizer.addMouseListener(this, false);
    addAndMakeVisible(resizer);

    core.addListener(static_cast<TavisCoreListener*>(this));
}

TavisScribbleComponent::~TavisScribbleComponent()
{
    // Both registrations hold a pointer to this object and have to end before it does, or a later
    // core change would call into a destroyed note.
    core.removeListener(static_cast<TavisCoreListener*>(this));
    resizer.removeMouseListener(this);
}

float TavisScribbleComponent::tapeHeight_() const
{
    // A box without a usable start image still gives the note a size to scale by.
    const float height = tapeStart.getFloatBounds().getHeight();
    return height > 0.0f ? height : kMinHeight;
}

const Scribble* TavisScribbleComponent::record_() const
{
    const auto& scribbles = core.getTavisSetup().getScribbles();
    const auto found = scribbles.find(id);
    return found != scribbles.end() ? found->second.get() : nullptr;
}

void TavisScribbleComponent::updateFromSetup()
{
    const auto* record = record_();
    if (record == nullptr)
        return;

    // Measured on every read, so that a note whose text is empty or blank still spans its tape.
    text = record->text;
    // The two end pieces add their full widths to the text: a start of 10, a text of 80 and an end
    // of 12 give 102.
    naturalBounds.setWidth(juce::roundToInt(font.getStringWidthFloat(text) +
                                            tapeEnd.getFloatBounds().getWidth() +
                                            tapeStart.getFloatBounds().getWidth()));

    // The limits apply to what is displayed; the record keeps the height it holds.
    const float height = juce::jlimit(kMinHeight, kMaxHeight, record->height);
    // Example: a natural size of 102 x 34 shown at height 17 gives a scale of 0.5 and bounds of 51
    // x 17.
    const float scale = height / tapeHeight_();
    const auto scaledFloat = naturalBounds.toFloat() * scale;
    // Rounds outwards, so that a fractional size still fits inside the whole-pixel bounds.
    const auto scaled = scaledFloat.getSmallestIntegerContainer();
    // The record's position is the note's centre, so half the size is taken off to get the top
    // left corner.
    setBounds(record->position.x - scaled.getWidth() / 2, record->position.y - scaled.getHeight() / 2,
              scaled.getWidth(), scaled.getHeight());
    // Maps natural coordinates onto the scaled size at the origin, because paint works in the
    // component's own coordinates and not in the parent's.
    transform = juce::RectanglePlacement(juce::RectanglePlacement::centred)
                    .getTransformToFit(naturalBounds.toFloat(), scaledFloat.withPosition(0.0f, 0.0f));
    repaint();
}

void TavisScribbleComponent::resized()
{
    // The handle keeps its 16 x 16 pixels at any note height, since the transform is applied in
    // paint and not to child components.
    resizer.setTopLeftPosition(getWidth() - resizer.getWidth(), getHeight() - resizer.getHeight());
}

void TavisScribbleComponent::paint(juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState saved(g);
    // From here on all coordinates are natural ones, so the images and the font need no scaling of
    // their own.
    g.addTransform(transform);

    const int startWidth = tapeStart.getWidth();
    const int midWidth = tapeMid.getWidth();
    const int endWidth = tapeEnd.getWidth();
    const int naturalHeight = naturalBounds.getHeight();
    if (!tapeStart.isNull())
        tapeStart.drawAt(g, 0, 0);

    // Starts on the last column of the start piece, so that the seam is covered by one pixel of
    // overlap.
    int x = naturalBounds.getX() + startWidth - 1;
    // The length the middle has to cover, with one pixel given back at each of the two seams. With
    // a natural width of 102, a start of 10 and an end of 12, x is 9 and fill is (102 - 10 + 1) -
    // 12 + 1 = 82. The inner and outer limits at zero keep a strip shorter than its ends from
    // giving a negative length.
    int fill = juce::jmax(0, juce::jmax(0, naturalBounds.getWidth() - startWidth + 1) - endWidth + 1);
    if (!tapeMid.isNull() && midWidth >= 2)
    {
        // Neighbouring pieces overlap by one pixel.
        while (fill > 0)
        {
            // Advances by one less than the image width and draws one column more. A middle image
            // 21 wide covers a fill of 82 in steps of 20, 20, 20, 20 and 2. An image one pixel
            // wide would give a step of zero and the loop would not end, hence the width test
            // above.
            const int piece = juce::jmin(fill, midWidth - 1);
            tapeMid.drawRegion(g, {x, naturalBounds.getY(), piece + 1, naturalHeight},
                               {0, 0, piece + 1, naturalHeight});
            x += piece;
            fill -= piece;
        }
    }
    else if (!tapeMid.isNull() && midWidth > 0 && fill > 0)
    {
        // Too narrow to tile by overlapping pieces: one stretched piece spans the middle.
        tapeMid.drawRegion(g, {x, naturalBounds.getY(), fill + 1, naturalHeight},
                           {0, 0, midWidth, naturalHeight});
        x += fill;
    }
    // Steps back over the extra column just drawn. In the example x has reached 91, so the end
    // starts at 90 and its 12 pixels finish exactly at 102.
    if (!tapeEnd.isNull())
        tapeEnd.drawAt(g, x - 1, 0);

    g.setColour(juce::Colour(0xcc000000));
    g.setFont(font);
    g.drawText(text, naturalBounds, juce::Justification::centred, true);
}

void TavisScribbleComponent::mouseDown(const juce::MouseEvent& e)
{
    if (e.eventComponent == this || e.eventComponent == &resizer)
    {
        // The bounds and the permitted area are taken once per drag. The drag offset counts from
        // the press, so it has to be added to the bounds of that moment; added to the current
        // bounds, the movement would pile up with each event.
        dragStartBounds = getBounds();
        dragArea = dragAreaNow();
    }
}

void TavisScribbleComponent::mouseDrag(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown() || record_() == nullptr)
        return;

    const auto offset = e.getOffsetFromDragStart();
    if (e.eventComponent == this)
    {
        // The whole note is shifted back into the area, not just its centre, and the centre is
        // then what the core receives. A note 51 wide at x 100 dragged by 30 lands at 130 and
        // reports 130 + 25 = 155.
        const auto r = (dragStartBounds + offset).constrainedWithin(dragArea);
        core.setScribblePosition(id, {r.getX() + r.getWidth() / 2, r.getY() + r.getHeight() / 2});
    }
    else if (e.eventComponent == &resizer && naturalBounds.getWidth() > 0 && naturalBounds.getHeight() > 0)
    {
        // The note grows around its fixed centre, so its corner moves by half of the growth.
        // Doubling the offset keeps the corner under the pointer, and zero is the floor when the
        // handle is dragged past the centre.
        const float w = (float)juce::jmax(0, dragStartBounds.getWidth() + 2 * offset.x);
        const float h = (float)juce::jmax(0, dragStartBounds.getHeight() + 2 * offset.y);
        // The larger ratio wins, since the tape keeps its proportions. From bounds of 51 x 17 with
        // a natural size of 102 x 34, an offset of (10, 2) gives w 71 and h 21; 71 / 102 = 0.696
        // beats 21 / 34 = 0.618, and the new height is about 23.7.
        const float factor =
            juce::jmax(h / (float)naturalBounds.getHeight(), w / (float)naturalBounds.getWidth());
        core.setScribbleHeight(id, juce::jlimit(kMinHeight, kMaxHeight, tapeHeight_() * factor));
    }
}

void TavisScribbleComponent::mouseUp(const juce::MouseEvent& e)
{
    // The menu opens on release, and a popup click on the handle counts as one on the note.
    if (!e.mods.isPopupMenu() || (e.eventComponent != this && e.eventComponent != &resizer))
        return;
    auto menu = createMenu();
    menu.setLookAndFeel(&TavisPopupMenuLookAndFeel::getSharedInstance());
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this));
}

void TavisScribbleComponent::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && (e.eventComponent == this || e.eventComponent == &resizer))
        editText();
}

juce::PopupMenu TavisScribbleComponent::createMenu()
{
    // An item acts only on a note whose record still exists.
    auto guarded = [this](std::function<void(TavisScribbleComponent&)> action)
    {
        return vj::whileAlive(this,
                              [action = std::move(action)](TavisScribbleComponent& note)
                              {
                                  if (note.record_() != nullptr)
                                      action(note);
                              });
    };

    juce::PopupMenu menu;
    menu.addItem(
        juce::PopupMenu::Item("Set Text...").setID(1).setAction(guarded([](auto& n) { n.editText(); })));

    juce::PopupMenu sizes;
    const char* const names[] = {"Tiny", "Small", "Normal", "Big", "Huge"};
    // The five sizes divide the permitted range evenly: 17, 23.25, 29.5, 35.75 and 42. The item
    // ids 4 to 8 double as the index into the names.
    for (int item = 4; item <= 8; ++item)
    {
        const float height = kMinHeight + 6.25f * (float)(item - 4);
        sizes.addItem(juce::PopupMenu::Item(names[item - 4])
                          .setID(item)
                          .setAction(guarded([height](auto& n) { n.core.setScribbleHeight(n.id, height); })));
    }
    menu.addSubMenu("Size", sizes);

    menu.addItem(juce::PopupMenu::Item("Duplicate")
                     .setID(2)
                     .setAction(guarded(
                         [](TavisScribbleComponent& n)
                         {
                             // The new note's layer deletes this one: copy what the call needs first.
                             const auto b = n.getBounds();
                             const auto copiedText = n.text;
                             // The record can be dereferenced here because guarded has just
                             // checked that it exists.
                             const float height = n.record_()->height;
                             // The copy's centre lies 5 pixels to the right of and below this
                             // one's, so that it does not hide the note it came from.
                             n.core.addScribble(
                                 copiedText,
                                 {b.getX() + 5 + b.getWidth() / 2, b.getY() + 5 + b.getHeight() / 2}, height);
                         })));
    menu.addSeparator();
    // Removing the record makes the layer delete this component, so nothing may use n after the
    // call.
    menu.addItem(juce::PopupMenu::Item("Delete").setID(3).setAction(
        guarded([](TavisScribbleComponent& n) { n.core.removeScribble(n.id); })));
    return menu;
}

void TavisScribbleComponent::editText()
{
    vj::UserDialogs::TextRequest request;
    request.title = "Scribble Text";
    request.text = text;
    request.maxLength = kMaxTextLength;
    request.fieldName = "scribbleText";
    request.associatedComponent = getParentComponent();
    request.lookAndFeel = &TavisAlertWindowLookAndFeel::getSharedInstance();

    vj::UserDialogs::get().askText(
        request, vj::whileAlive(this,
                                [](TavisScribbleComponent& note, std::optional<juce::String> entered)
                                {
                                    // No value means that no text was given, which differs from an
                                    // empty text: that one is stored.
                                    if (!entered || note.record_() == nullptr)
                                        return;
                                    // Trimming comes before the cut, so that leading blanks do not
                                    // use up the permitted length.
                                    note.core.setScribbleText(note.id,
                                                              entered->trim().substring(0, kMaxTextLength));
                                }));
}

void TavisScribbleComponent::scribbleTextChanged(int changedId)
{
    // The core reports changes of all notes to each listener, so every note picks out its own id.
    if (changedId == id)
        updateFromSetup();
}

void TavisScribbleComponent::scribbleHeightChanged(int changedId)
{
    if (changedId == id)
        updateFromSetup();
}

void TavisScribbleComponent::scribblePositionChanged(int changedId)
{
    // A move leaves text, size and transform as they were, so the costlier re-reading of the
    // record is not needed, which matters while a drag reports many positions.
    if (changedId == id)
        if (const auto* record = record_())
            setCentrePosition(record->position);
}

/*
 * Extends the JUCE slider with changeable drag speed, snap ranges, click resets, inversion and a
 * drag source. startedDragging clears the travel state and picks the speed; mouseDrag then
 * re-reads the modifiers as the mouse moves, corrects the position for speed changes and hands the
 * event to juce::Slider, which calls back into snapValue and the two proportion methods.
 * stoppedDragging ends the hidden-cursor mode. Modifier masks are stored without mouse-button
 * bits, and the factory functions at the end build configured sliders.
 */
#include "vj/gui/ProSlider.h"

namespace vj
{

ProSlider::ProSlider(const juce::String& name) : juce::Slider(name)
{
    baseDragSensitivity = getMouseDragSensitivity();
    // The final false turns off JUCE's own keys for swapping into velocity mode, so modifiers keep
    // the meanings this class gives them.
    setVelocityModeParameters(1.0, 1, 0.0, false);
}

ProSlider::ProSlider(const juce::String& name, const Options& options) : juce::Slider(name)
{
    hideMouseWhileDragging = options.hideMouseWhileDragging;
    restoreMousePositionAfterDrag = options.restoreMousePositionAfterDrag;
    inverted = options.inverted;
    // The masks are tested for any shared bit, so a left-button bit kept in one would match every
    // ordinary left drag.
    resetClickModifiers = withoutMouseButtons_(options.resetClickModifiers);
    noSnapModifiers = withoutMouseButtons_(options.noSnapModifiers);
    fineDragModifiers = withoutMouseButtons_(options.fineDragModifiers);
    baseDragSensitivity = getMouseDragSensitivity();
    setVelocityModeParameters(1.0, 1, 0.0, false);

    for (const auto& property : options.properties)
        getProperties().set(property.name, property.value);
    setRange(options.minimum, options.maximum, options.interval);
    setSliderStyle(options.style);
    setIncDecButtonsMode(options.incDecButtonMode);
    setSliderSnapsToMousePosition(options.snapsToMousePosition);
    setTextBoxStyle(options.textBoxPosition, options.textBoxReadOnly, options.textBoxWidth,
                    options.textBoxHeight);
    if (options.lookAndFeel != nullptr)
        setLookAndFeel(options.lookAndFeel);
    for (const auto& [id, colour] : options.colours)
        setColour(id, colour);
    if (options.dragSensitivity > 0)
        baseDragSensitivity = options.dragSensitivity;
}

void ProSlider::addSnapRange(double target, double low, double high)
{
    snapRanges.add({target, true, low, true, high});
}

void ProSlider::addSnapRangeAround(double centre, double width)
{
    addSnapRange(centre, centre - width * 0.5, centre + width * 0.5);
}

void ProSlider::setNoSnapModifiers(juce::ModifierKeys modifiers)
{
    noSnapModifiers = withoutMouseButtons_(modifiers.getRawFlags());
}

void ProSlider::setResetClickModifiers(juce::ModifierKeys modifiers)
{
    resetClickModifiers = withoutMouseButtons_(modifiers.getRawFlags());
}

void ProSlider::setFineDragModifiers(juce::ModifierKeys modifiers)
{
    fineDragModifiers = withoutMouseButtons_(modifiers.getRawFlags());
}

void ProSlider::setDefaultValue(double value)
{
    defaultValue = value;
    hasDefault = true;
}

void ProSlider::setHideMouseNoRestore(bool shouldHide)
{
    hideMouseWhileDragging = shouldHide;
    restoreMousePositionAfterDrag = false;
}

void ProSlider::setInverted(bool shouldBeInverted)
{
    inverted = shouldBeInverted;
    repaint();
}

void ProSlider::setDragSource(bool enabled, const juce::String& description, const juce::Image& image)
{
    dragSourceEnabled = enabled;
    dragDescription = description.isNotEmpty() ? description : getName();
    dragImage = image;
}

juce::MouseInputSource* ProSlider::mainMouseSource_()
{
    return juce::Desktop::getInstance().getMouseSource(0);
}

void ProSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;

    if (dragSourceEnabled && e.mods.isRightButtonDown())
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this))
        {
            container->startDragging(dragDescription, this, juce::ScaledImage(dragImage, 1.0), false);
            return;
        }

    const int flags = e.mods.getRawFlags();
    snapSuppressed = (noSnapModifiers & flags) != 0;
    const int sensitivity = sensitivityFor_(flags);
    const auto travel = e.position - e.mouseDownPosition;
    if (getMouseDragSensitivity() != sensitivity)
    {
        // The slider measures a drag from the press: rescale the travel up to the last event, so
        // that the value goes on from where it was at the new speed instead of jumping.
        if (measuresTravelFromPress_())
        {
            // With a base of 250, pressing the fine modifier after 50 pixels gives effective 50,
            // scale 10 and offset 50 - 500 = -450. If the next event is at 51 pixels, JUCE sees
            // 501 of 2500, or 0.2004 of the range, just past the 0.2 reached by 50 of 250.
            const auto effective = lastDragTravel - dragOffset;
            const auto scale =
                static_cast<float>(sensitivity) / static_cast<float>(getMouseDragSensitivity());
            dragOffset = lastDragTravel - effective * scale;
        }
        setMouseDragSensitivity(sensitivity);
    }
    // Stored after the rescaling, which needs the travel of the previous event, the last one
    // applied at the old speed.
    lastDragTravel = travel;
    juce::Slider::mouseDrag(e.withNewPosition(e.position - dragOffset));
}

int ProSlider::sensitivityFor_(int modifierFlags) const
{
    return (fineDragModifiers & modifierFlags) != 0 ? baseDragSensitivity * 10 : baseDragSensitivity;
}

bool ProSlider::measuresTravelFromPress_() const
{
    // These styles turn pixels of travel into a value change; in the others the value follows the
    // pointer's position or angle, so there is no travel to rescale.
    switch (getSliderStyle())
    {
    case RotaryHorizontalDrag:
    case RotaryVerticalDrag:
    case RotaryHorizontalVerticalDrag:
    case IncDecButtons:
        return true;
    case LinearHorizontal:
    case LinearVertical:
    case LinearBar:
    case LinearBarVertical:
        return !getSliderSnapsToMousePosition();
    default:
        return false;
    }
}

void ProSlider::mouseUp(const juce::MouseEvent& e)
{
    if (isEnabled())
    {
        // mouseWasClicked keeps a drag made with the modifier held from ending in a reset.
        if (hasDefault && e.mouseWasClicked() && e.mods.isLeftButtonDown() &&
            (e.mods.getRawFlags() & resetClickModifiers) != 0)
            setValue(defaultValue, juce::sendNotificationSync);
        if (hideMouseWhileDragging)
            if (auto* source = mainMouseSource_())
                source->enableUnboundedMouseMovement(false);
    }
    juce::Slider::mouseUp(e);
}

void ProSlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (isEnabled() && resetOnDoubleClick && hasDefault && e.mods.isLeftButtonDown())
        setValue(defaultValue, juce::sendNotificationAsync);
    juce::Slider::mouseDoubleClick(e);
}

bool ProSlider::hitTest(int x, int y)
{
    return juce::Component::hitTest(x, y) && SettableHitArea::hitTest(x, y);
}

void ProSlider::startedDragging()
{
    // A drag starts with the speed of the modifiers held at the press.
    dragOffset = {};
    lastDragTravel = {};
    const int sensitivity = sensitivityFor_(juce::ModifierKeys::currentModifiers.getRawFlags());
    if (getMouseDragSensitivity() != sensitivity)
        setMouseDragSensitivity(sensitivity);

    if (!hideMouseWhileDragging)
        return;
    if (auto* source = mainMouseSource_())
    {
        source->enableUnboundedMouseMovement(true);
        // Kept in local coordinates, so the cursor returns to the same spot on the slider even if
        // the slider has moved on screen.
        dragStartPosition = getLocalPoint(nullptr, source->getScreenPosition());
    }
}

void ProSlider::stoppedDragging()
{
    if (!hideMouseWhileDragging)
        return;
    if (auto* source = mainMouseSource_())
    {
        // Unbounded movement ends first, because JUCE may move the cursor when leaving it, which
        // would undo the restored position.
        source->enableUnboundedMouseMovement(false);
        if (restoreMousePositionAfterDrag)
            source->setScreenPosition(localPointToGlobal(dragStartPosition));
    }
}

double ProSlider::proportionOfLengthToValue(double proportion)
{
    // Both conversions must flip alike to stay inverses: on an inverted linear 0..1 slider, 0.25
    // of the length gives 0.75, and 0.75 maps back to 0.25.
    return juce::Slider::proportionOfLengthToValue(inverted ? 1.0 - proportion : proportion);
}

double ProSlider::valueToProportionOfLength(double value)
{
    const double proportion = juce::Slider::valueToProportionOfLength(value);
    return inverted ? 1.0 - proportion : proportion;
}

double ProSlider::snapValue(double attemptedValue, DragMode dragMode)
{
    // The no-snap modifier counts only during a drag; otherwise snapSuppressed may be left over
    // from an earlier one, so it is ignored.
    if (snapRanges.isEmpty() || (dragMode != notDragging && snapSuppressed))
        return attemptedValue;
    // Ranges are tested at float precision, but an unsnapped value is returned at full precision.
    const double x = static_cast<double>(static_cast<float>(attemptedValue));
    // Where ranges overlap, the one added first wins.
    for (const auto& range : snapRanges)
        if (range.contains(x))
            return range.target;
    return attemptedValue;
}

std::unique_ptr<ProSlider> makeProSlider(const juce::String& name, const ProSlider::Options& options)
{
    return std::make_unique<ProSlider>(name, options);
}

std::unique_ptr<ProSlider> createProSlider(const juce::String& name, juce::Slider::Listener* listener,
                                           juce::Slider::SliderStyle style, bool hideMouse, int numberOfSteps,
                                           int sensitivity)
{
    auto slider = std::make_unique<ProSlider>(name);
    slider->setSliderStyle(style);
    slider->setHideMouseNoRestore(hideMouse);
    slider->setSliderSnapsToMousePosition(!hideMouse);
    slider->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    // Five steps give an interval of 1/4 and the values 0, 0.25, 0.5, 0.75 and 1; below two the
    // interval is 0, which also avoids dividing by zero.
    slider->setRange(0.0, 1.0, numberOfSteps < 2 ? 0.0 : 1.0 / (numberOfSteps - 1));
    // Ctrl-click resets nothing until setDefaultValue is called, and no fine-drag modifier is set
    // here.
    slider->setResetClickModifiers(juce::ModifierKeys::ctrlModifier);
    slider->setNoSnapModifiers(juce::ModifierKeys::altModifier);
    if (sensitivity > 0)
        slider->setBaseDragSensitivity(sensitivity);
    // The slider keeps a plain pointer, so the listener must outlive it or be removed first.
    if (listener != nullptr)
        slider->addListener(listener);
    return slider;
}

} // namespace vj

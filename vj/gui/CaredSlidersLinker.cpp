/*
 * Runs one linked drag at a time, marked by dragIndex, and writes values derived from the dragged
 * slider to the other entries' parameters. startLinkedDrag_ records start values and opens
 * gestures, sliderValueChanged computes and writes, and endLinkedDrag_ closes the gestures.
 * sliderValueChanged also compares the link state with dragIndex, so it can start or end the
 * linked drag itself. Clicks on a sync switch take a separate path through buttonClicked, which
 * needs no drag.
 */
#include "vj/gui/CaredSlidersLinker.h"

#include "vj/core/Parameter.h"

#include <algorithm>

namespace vj
{

CaredSlidersLinker::CaredSlidersLinker(PluginCore* core, const ParameterRef& link)
    : switchCore(core), linkSwitch(link)
{
}

CaredSlidersLinker::~CaredSlidersLinker()
{
    // A drag still running would leave the other parameters' gestures open, and closing them needs
    // the carers.
    endLinkedDrag_();
    for (auto& entry : entries)
        entry.carer->getSlider().removeListener(this);
    for (auto* carer : syncSwitches)
        carer->getButton().removeListener(this);
}

void CaredSlidersLinker::addSlider(ParameterSliderCarer* carer)
{
    if (carer == nullptr ||
        std::any_of(entries.begin(), entries.end(), [carer](const Entry& e) { return e.carer == carer; }))
        return;
    carer->getSlider().addListener(this);
    entries.push_back({carer, -1.0f});
}

void CaredSlidersLinker::addSyncSwitch(ParameterSyncSwitchCarer* carer)
{
    if (carer == nullptr || std::find(syncSwitches.begin(), syncSwitches.end(), carer) != syncSwitches.end())
        return;
    carer->getButton().addListener(this);
    syncSwitches.push_back(carer);
}

void CaredSlidersLinker::setLinkSwitch(PluginCore* core, const ParameterRef& link)
{
    switchCore = core;
    linkSwitch = link;
}

void CaredSlidersLinker::setLinkModifiers(juce::ModifierKeys modifiers)
{
    linkModifiers = modifiers.getRawFlags() & ~juce::ModifierKeys::allMouseButtonModifiers;
}

bool CaredSlidersLinker::isLinkActive() const
{
    if (switchCore != nullptr && linkSwitch.name.isNotEmpty() && switchCore->getParameterBool(linkSwitch))
        return true;
    // Mouse buttons are masked out on both sides because one is held during a drag. The rest has
    // to match exactly: with Shift chosen, Ctrl+Shift does not link. Zero means no keys are
    // chosen; without this test, holding nothing would count as a match.
    if (linkModifiers != 0)
        return (juce::ModifierKeys::currentModifiers.getRawFlags() &
                ~juce::ModifierKeys::allMouseButtonModifiers) == linkModifiers;
    return false;
}

void CaredSlidersLinker::setNormalised_(const Entry& entry, float value)
{
    entry.carer->getCore().setParameterNormalised(entry.carer->getParameterRef(), value, true);
}

void CaredSlidersLinker::startLinkedDrag_(juce::Slider* slider)
{
    if (dragIndex >= 0)
        return;
    int found = -1;
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i)
        if (&entries[(size_t)i].carer->getSlider() == slider)
        {
            found = i;
            break;
        }
    if (found < 0)
        return;

    const auto& dragged = entries[(size_t)found].carer->getParameterRef();
    for (auto& entry : entries)
        entry.startValue = entry.carer->getCore().getParameterNormalised(entry.carer->getParameterRef());
    // Entries on the dragged parameter are left out, since that gesture belongs to the dragged
    // slider's carer. endLinkedDrag_ has to skip the same ones to keep begins and ends paired.
    for (auto& entry : entries)
        if (entry.carer->getParameterRef() != dragged)
            entry.carer->getCore().beginParameterGesture(entry.carer->getParameterRef(), true);
    dragIndex = found;
}

void CaredSlidersLinker::endLinkedDrag_()
{
    if (dragIndex < 0)
        return;
    const auto dragged = entries[(size_t)dragIndex].carer->getParameterRef();
    for (auto& entry : entries)
    {
        entry.startValue = -1.0f;
        if (entry.carer->getParameterRef() != dragged)
            entry.carer->getCore().endParameterGesture(entry.carer->getParameterRef(), true);
    }
    dragIndex = -1;
}

void CaredSlidersLinker::sliderDragStarted(juce::Slider* slider)
{
    if (isLinkActive())
        startLinkedDrag_(slider);
}

void CaredSlidersLinker::sliderDragEnded(juce::Slider*)
{
    endLinkedDrag_();
}

float CaredSlidersLinker::linkedValue_(const Entry& entry, float value, float offset) const
{
    switch (linkMode)
    {
    case sameValue:
        return value;
    case invertedValue:
        return 1.0f - value;
    case sameOffset:
        return entry.startValue + offset;
    case invertedOffset:
        return entry.startValue - offset;
    default:
        return entry.startValue;
    }
}

void CaredSlidersLinker::sliderValueChanged(juce::Slider* slider)
{
    const bool active = isLinkActive();
    // A link that begins here records its start values now, so offsets count from this moment and
    // not from the mouse press.
    if (active != (dragIndex >= 0))
    {
        if (active)
            startLinkedDrag_(slider);
        else
            endLinkedDrag_();
    }
    if (dragIndex < 0)
        return;

    const auto& dragged = entries[(size_t)dragIndex];
    const float value = static_cast<float>(dragged.carer->getSlider().getValue());
    const float offset = value - dragged.startValue;
    auto& draggedCore = dragged.carer->getCore();
    const auto& draggedRef = dragged.carer->getParameterRef();

    if (syncPropagation && draggedCore.getParameterKind(draggedRef) == Parameter::kindEngineSyncable)
        setSyncedForAll_(draggedCore.isParameterSynced(draggedRef));

    // In the offset modes clamping does not shift an entry for good: its value is worked out from
    // startValue, so one pushed past 1 comes back along the same path when the slider returns.
    for (size_t i = 0; i < entries.size(); ++i)
        if (static_cast<int>(i) != dragIndex)
            setNormalised_(entries[i], juce::jlimit(0.0f, 1.0f, linkedValue_(entries[i], value, offset)));
}

void CaredSlidersLinker::buttonClicked(juce::Button* button)
{
    if (!syncPropagation || !isLinkActive())
        return;
    const auto it = std::find_if(syncSwitches.begin(), syncSwitches.end(),
                                 [button](ParameterSyncSwitchCarer* c) { return &c->getButton() == button; });
    if (it == syncSwitches.end())
        return;

    setSyncedForAll_(button->getToggleState());
    // The offset modes stop here because they need start values, which are recorded only for a
    // drag.
    if (linkMode != sameValue && linkMode != invertedValue)
        return;

    const auto& switchRef = (*it)->getParameterRef();
    const auto source = std::find_if(entries.begin(), entries.end(),
                                     [&](const Entry& e) { return e.carer->getParameterRef() == switchRef; });
    if (source == entries.end())
        return;
    // The entry sharing the switch's parameter supplies the value for the rest; 0.3 is passed on
    // as 0.7 when inverted.
    float value = source->carer->getCore().getParameterNormalised(switchRef);
    if (linkMode == invertedValue)
        value = 1.0f - value;
    for (auto& entry : entries)
        if (&entry != &*source)
            setNormalised_(entry, juce::jlimit(0.0f, 1.0f, value));
}

void CaredSlidersLinker::setSyncedForAll_(bool synced)
{
    // The linked sliders may mix parameter kinds, so those that are not engine-syncable are passed
    // over; the switches get no such test.
    for (auto& entry : entries)
        if (entry.carer->getCore().getParameterKind(entry.carer->getParameterRef()) ==
            Parameter::kindEngineSyncable)
            entry.carer->getCore().setParameterSynced(entry.carer->getParameterRef(), synced, nullptr);
    for (auto* carer : syncSwitches)
        carer->getCore().setParameterSynced(carer->getParameterRef(), synced, nullptr);
}

} // namespace vj

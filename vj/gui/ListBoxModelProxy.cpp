/*
 * Sits between a JUCE list box and the delegate, which answers for the rows. Row count and
 * painting need only a delegate, while the other forwarded calls also need the proxy to be
 * enabled. Left clicks, the stored row and one timer together produce the slow click; a selection
 * change, a key, a scroll, a drag or a background click cancels it before anything is forwarded.
 */
#include "vj/gui/ListBoxModelProxy.h"

namespace vj
{

void ListBoxModelProxy::setEnabled(bool shouldBeEnabled)
{
    // Setting the same state again leaves a pending slow click running.
    if (shouldBeEnabled != enabled)
        cancelSlowClick_();
    enabled = shouldBeEnabled;
}

void ListBoxModelProxy::cancelSlowClick_()
{
    stopTimer();
    lastClickedRow = -1;
}

int ListBoxModelProxy::getNumRows()
{
    return delegate != nullptr ? delegate->getNumRows(*this) : 0;
}

void ListBoxModelProxy::paintListBoxItem(int row, juce::Graphics& g, int width, int height,
                                         bool rowIsSelected)
{
    if (delegate != nullptr && row >= 0 && row < delegate->getNumRows(*this))
        delegate->paintListBoxItem(*this, row, g, width, height, rowIsSelected);
}

void ListBoxModelProxy::listBoxItemClicked(int row, const juce::MouseEvent& e)
{
    if (!forwards_())
        return;
    delegate->listBoxItemClicked(*this, row, e);
    if (!e.mods.isLeftButtonDown())
    {
        lastClickedRow = -1;
        return;
    }
    // The first click on row 3 only stores 3; the second finds it stored and starts the timer,
    // whose extra 100 ms let a double click stop it first.
    if (row == lastClickedRow)
        startTimer(juce::MouseEvent::getDoubleClickTimeout() + 100);
    lastClickedRow = row;
}

void ListBoxModelProxy::listBoxItemDoubleClicked(int row, const juce::MouseEvent& e)
{
    // Keeps the row while stopping the timer, so a later single click on it counts as a repeat.
    stopTimer();
    lastClickedRow = row;
    if (forwards_())
        delegate->listBoxItemDoubleClicked(*this, row, e);
}

void ListBoxModelProxy::backgroundClicked(const juce::MouseEvent& e)
{
    cancelSlowClick_();
    if (forwards_())
        delegate->backgroundClicked(*this, e);
}

void ListBoxModelProxy::selectedRowsChanged(int lastRowSelected)
{
    cancelSlowClick_();
    if (forwards_())
        delegate->selectedRowsChanged(*this, lastRowSelected);
}

void ListBoxModelProxy::deleteKeyPressed(int lastRowSelected)
{
    cancelSlowClick_();
    if (forwards_())
        delegate->deleteKeyPressed(*this, lastRowSelected);
}

void ListBoxModelProxy::returnKeyPressed(int lastRowSelected)
{
    cancelSlowClick_();
    if (forwards_())
        delegate->returnKeyPressed(*this, lastRowSelected);
}

void ListBoxModelProxy::listWasScrolled()
{
    cancelSlowClick_();
}

juce::var ListBoxModelProxy::getDragSourceDescription(const juce::SparseSet<int>& rows)
{
    cancelSlowClick_();
    return forwards_() ? delegate->getDragSourceDescription(*this, rows) : juce::var();
}

juce::String ListBoxModelProxy::getTooltipForRow(int row)
{
    return forwards_() ? delegate->getTooltipForRow(*this, row) : juce::String();
}

void ListBoxModelProxy::timerCallback()
{
    // A juce::Timer repeats until stopped. The row is checked again because the list may have
    // shrunk since the click.
    stopTimer();
    if (forwards_() && lastClickedRow >= 0 && lastClickedRow < getNumRows())
        delegate->listBoxItemSlowClicked(*this, lastClickedRow);
}

} // namespace vj

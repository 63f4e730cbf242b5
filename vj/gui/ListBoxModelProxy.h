#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** A list-box model that forwards every call, with itself as the first argument, to one delegate,
    so that a component showing several lists handles them all in one place. It adds the slow click:
    a second single click on a row clicked before, once the double-click interval has passed (the
    preset lists start renaming with it). While disabled it forwards only the row count and the
    painting, so its owner can build and tear down lists without callbacks into a half-made object. */
class ListBoxModelProxy : public juce::ListBoxModel, private juce::Timer
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual int getNumRows(ListBoxModelProxy& proxy) = 0;
        virtual void paintListBoxItem(ListBoxModelProxy& proxy, int row, juce::Graphics& g, int width,
                                      int height, bool rowIsSelected) = 0;
        virtual void selectedRowsChanged(ListBoxModelProxy&, int /*lastRowSelected*/) {}
        virtual void backgroundClicked(ListBoxModelProxy&, const juce::MouseEvent&) {}
        virtual void listBoxItemClicked(ListBoxModelProxy&, int /*row*/, const juce::MouseEvent&) {}
        virtual void listBoxItemSlowClicked(ListBoxModelProxy&, int /*row*/) {}
        virtual void listBoxItemDoubleClicked(ListBoxModelProxy&, int /*row*/, const juce::MouseEvent&) {}
        virtual void deleteKeyPressed(ListBoxModelProxy&, int /*lastRowSelected*/) {}
        virtual void returnKeyPressed(ListBoxModelProxy&, int /*lastRowSelected*/) {}
        virtual juce::var getDragSourceDescription(ListBoxModelProxy&, const juce::SparseSet<int>&)
        {
            return {};
        }
        virtual juce::String getTooltipForRow(ListBoxModelProxy&, int /*row*/) { return {}; }
    };

    ListBoxModelProxy() = default;

    void setDelegate(Delegate* newDelegate) { delegate = newDelegate; }
    Delegate* getDelegate() const noexcept { return delegate; }
    void setEnabled(bool shouldBeEnabled);
    bool isEnabled() const noexcept { return enabled; }

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent& e) override;
    void backgroundClicked(const juce::MouseEvent& e) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void deleteKeyPressed(int lastRowSelected) override;
    void returnKeyPressed(int lastRowSelected) override;
    void listWasScrolled() override;
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;
    juce::String getTooltipForRow(int row) override;

    /** Delivers a pending slow click now (what the timer does). */
    void timerCallback() override;
    bool isSlowClickPending() const { return isTimerRunning(); }

private:
    bool forwards_() const noexcept { return enabled && delegate != nullptr; }
    void cancelSlowClick_();

    Delegate* delegate = nullptr;
    bool enabled = false;
    int lastClickedRow = -1;
};

} // namespace vj

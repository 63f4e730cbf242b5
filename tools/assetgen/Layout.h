/*
 * Holds the compile-time geometry shared by the code that draws the bitmaps and the code that
 * composes them into the editor preview. Sizes and frame counts go into the drawing calls, and the
 * points position the finished images. All values are logical units, which the artwork doubles to
 * pixels. Each point is relative to its own panel, so the preview adds that panel's vertical
 * offset.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the editor puts each widget (top-left corners in panel coordinates) and the sizes the
// artwork gives them. The panels draw legends and scales around these places.
namespace assetgen::layout
{
constexpr int editorWidth = 900;
constexpr int vuPanelHeight = 128;
constexpr int stripPanelHeight = 104;
// The preview stacks one VU, two strip and one master panel: 128 + 2 * 104 + 104 = 440 units high.
constexpr int masterPanelHeight = 104;

// Frame numbers start at 0, so the last knob frame is 100.
constexpr int knobFrames = 101;
constexpr int needleFrames = 257;
constexpr int levelFrames = 257;
constexpr int gainReductionFrames = 157;

// VU revision
constexpr int vuThresholdSize = 34;
constexpr juce::Point<int> vuThreshold{178, 31};
constexpr int vuCompressionSize = 104;
constexpr juce::Point<int> vuCompression{316, 19};
constexpr int vuOutGainSize = 64;
constexpr juce::Point<int> vuOutGain{480, 31};
constexpr int vuLedSize = 14;
constexpr juce::Point<int> vuBelowLed{214, 33};
constexpr juce::Point<int> vuAboveLed{244, 33};
constexpr int vuMeterWidth = 240;
constexpr int vuMeterHeight = 98;
// The image starts above the panel's top edge and ends at -3 + 98 = 95, exactly where the button
// row begins.
constexpr juce::Point<int> vuMeter{639, -3};
constexpr int vuButtonsWidth = 240;
constexpr int vuButtonsHeight = 26;
constexpr juce::Point<int> vuButtons{651, 95};
constexpr int vuButtonWidth = 58;
constexpr int vuButtonHeight = 20;
// All three button images span the whole row and are placed at vuButtons, so only this area
// separates them. Indices 0 to 2 start at x = 20, 92 and 164; the last ends at 222, inside the
// width of 240.
inline juce::Rectangle<float> vuButtonArea(int index)
{
    return {(float)(20 + index * 72), 3.0f, (float)vuButtonWidth, (float)vuButtonHeight};
}
constexpr juce::Point<int> vuSolo{555, 56};

// XT and A revisions
constexpr int stripThresholdSize = 100;
constexpr juce::Point<int> stripThreshold{89, -4};
constexpr int stripCompressionSize = 100;
constexpr juce::Point<int> stripCompression{259, -4};
constexpr int stripOutGainSize = 76;
constexpr juce::Point<int> stripOutGain{372, -4};
constexpr int stripLedSize = 12;
constexpr juce::Point<int> belowLed{213, 15};
constexpr juce::Point<int> overEasyLed{226, 15};
constexpr juce::Point<int> aboveLed{240, 15};
constexpr int stripButtonWidth = 34;
// Used for the A buttons; the XT button images are drawn 20 high.
constexpr int stripButtonHeight = 22;
constexpr juce::Point<int> aOverEasyButton{216, 55};
constexpr juce::Point<int> aMeterModeButton{485, 55};
constexpr juce::Point<int> xtOverEasyButton{216, 57};
constexpr juce::Point<int> xtMeterModeButton{504, 57};
constexpr juce::Point<int> aModeLedIn{495, 17};
constexpr juce::Point<int> aModeLedOut{495, 29};
constexpr juce::Point<int> xtModeLedIn{513, 17};
constexpr juce::Point<int> xtModeLedOut{513, 29};
constexpr int meterWidth = 300;
constexpr int meterHeight = 20;
constexpr juce::Point<int> aLevelMeter{536, 25};
constexpr juce::Point<int> aGainMeter{535, 52};
constexpr juce::Point<int> xtLevelMeter{554, 25};
constexpr juce::Point<int> xtGainMeter{553, 52};
constexpr juce::Point<int> stripSolo{450, 14};
constexpr int soloSize = 29;

// Master section
constexpr int masterKnobSize = 86;
constexpr int masterSmallKnobSize = 46;
constexpr juce::Point<int> inLevel{406, -4};
constexpr juce::Point<int> parallel{694, -4};
constexpr juce::Point<int> outLevel{798, -4};
constexpr juce::Point<int> harmonics{603, 2};
constexpr juce::Point<int> lfSens{603, 51};
constexpr int toggleWidth = 60;
constexpr int toggleHeight = 84;
constexpr juce::Point<int> midSide{498, -5};
constexpr int revisionButtonWidth = 44;
constexpr int revisionButtonHeight = 26;
// Order matters: the preview places VU, XT and A at indices 0, 1 and 2.
constexpr juce::Point<int> revisionButtons[3] = {{246, 46}, {293, 46}, {342, 46}};

// Scribble tape
constexpr int tapeHeight = 30;
} // namespace assetgen::layout

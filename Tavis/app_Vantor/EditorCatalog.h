#pragma once

#include "vj/gui/box/Box.h"
#include "vj/gui/box/KnobLaF.h"
#include "vj/gui/box/SpriteComponent.h"
#include "vj/gui/box/SwitchLaF.h"

/**
    Where the product editor's images come from: one process-wide box per registered box folder,
    built on first use from the registered file when it passed its check and from no file (an empty
    box) otherwise, and the box look-and-feels and preloading sprites every editor of the process
    shares. Nothing here is freed before the library unloads, so closing an editor keeps every decoded
    frame for the next one. Message thread only.
*/
namespace EditorCatalog
{

/** Every editor sprite preloads its box's frames on a low-priority thread. */
constexpr auto kPreloadMode = static_cast<vj::box::Box::PreloadFrames>(1);

vj::box::Box& backgrounds();
vj::box::Box& fonts();
vj::box::Box& scribble();
vj::box::Box& vuMeter();
vj::box::Box& vuBelowLed();
vj::box::Box& vuAboveLed();
vj::box::Box& aLed001();
vj::box::Box& aLed002();
vj::box::Box& aLed003();
vj::box::Box& aLed004();
vj::box::Box& aLed005();
vj::box::Box& aLevelMeter();
vj::box::Box& aGainMeter();

/** The look-and-feels of the editor's knobs and switches, built in this order by the first editor. */
struct SharedLookAndFeels
{
    SharedLookAndFeels();

    vj::box::KnobLaF inLevelKnob, parallelKnob, outLevelKnob, harmonicsKnob, lfSensKnob;
    vj::box::SwitchLaF vuInputButton, vuOutputButton, vuGainButton;
    vj::box::SwitchLaF midSideSwitch;
    vj::box::SwitchLaF revisionVuButton, revisionXtButton, revisionAButton;
    vj::box::SwitchLaF aOverEasySwitch;
    vj::box::SpriteComponent overEasyLedPreload;
    vj::box::SwitchLaF aMeterModeSwitch;
    vj::box::SpriteComponent meterModeLedPreload;
    vj::box::KnobLaF vuThresholdKnob, vuCompressionKnob, vuOutGainKnob;
    vj::box::SpriteComponent needlePreload;
    vj::box::KnobLaF stripThresholdKnob, stripCompressionKnob, stripOutGainKnob;
    vj::box::SwitchLaF xtOverEasySwitch, xtMeterModeSwitch, soloSwitch;
};

SharedLookAndFeels& sharedLookAndFeels();

} // namespace EditorCatalog

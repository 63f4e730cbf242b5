/*
 * Keeps one lazily built image box per registration and builds the editors' look-and-feels from
 * those boxes. Each accessor passes its registration function to boxOf, which resolves the file,
 * checks it and makes the box on the first call; later calls return the same object. Path and
 * check result are fixed at that point, so the box folder has to be set before anything here is
 * called, and a file replaced afterwards is not checked again.
 */
#include "Tavis/app_Vantor/EditorCatalog.h"

#include "VantorAssets.h"
#include "vj/gui/box/BoxRegistration.h"

namespace EditorCatalog
{
namespace
{

using Registration = const vj::BoxResourceRegistration& (*)();

// The function pointer is a template argument, so each registration gets its own instantiation
// with its own static file. Passed as an ordinary argument, all registrations would share the file
// of the first call.
template <Registration registration> const juce::File& boxFile()
{
    static const juce::File file = vj::box::getBoxFile(&registration());
    return file;
}

/** One process-wide box per registration: the file and its validity are taken on the first call. */
template <Registration registration> vj::box::Box& boxOf()
{
    // The order of these statics matters: the box needs both the path and the check result. A
    // failed check raises no error here, and the caller still receives a usable reference.
    static const juce::File file = boxFile<registration>();
    static const bool valid = vj::box::isBoxFileValid(registration());
    static vj::box::Box box(valid ? file : juce::File());
    return box;
}

// Every KnobLaF in the constructor below takes its options from here, so a change reaches all
// knobs at once.
vj::box::KnobLaF::Options knobOptions()
{
    return vj::box::KnobLaF::Options().withPreloadFrames(kPreloadMode).withUnloadDelay(-1);
}

} // namespace

vj::box::Box& backgrounds()
{
    return boxOf<&VantorAssets::backgrounds::getRegistration>();
}
vj::box::Box& fonts()
{
    return boxOf<&VantorAssets::fonts::getRegistration>();
}
vj::box::Box& scribble()
{
    return boxOf<&VantorAssets::scribble::getRegistration>();
}
vj::box::Box& vuMeter()
{
    return boxOf<&VantorAssets::vu_meter_001::getRegistration>();
}
vj::box::Box& vuBelowLed()
{
    return boxOf<&VantorAssets::vu_below_led::getRegistration>();
}
vj::box::Box& vuAboveLed()
{
    return boxOf<&VantorAssets::vu_above_led::getRegistration>();
}
vj::box::Box& aLed001()
{
    return boxOf<&VantorAssets::a_led_001::getRegistration>();
}
// The constructor below gives this same box to overEasyLedPreload, so its frames are loaded before
// an LED asks for them.
vj::box::Box& aLed002()
{
    return boxOf<&VantorAssets::a_led_002::getRegistration>();
}
vj::box::Box& aLed003()
{
    return boxOf<&VantorAssets::a_led_003::getRegistration>();
}
vj::box::Box& aLed004()
{
    return boxOf<&VantorAssets::a_led_004::getRegistration>();
}
vj::box::Box& aLed005()
{
    return boxOf<&VantorAssets::a_led_005::getRegistration>();
}
vj::box::Box& aLevelMeter()
{
    return boxOf<&VantorAssets::a_meter_001::getRegistration>();
}
vj::box::Box& aGainMeter()
{
    return boxOf<&VantorAssets::a_meter_002::getRegistration>();
}

// C++ initialises members in the order of their declaration in the struct, not of this list, so
// keep the two in step. The preload sprites receive the boxes that the accessors return, not
// copies. midSideSwitch alone uses downUp; the other switches use onOff.
SharedLookAndFeels::SharedLookAndFeels()
    : inLevelKnob(boxOf<&VantorAssets::master_knob_001::getRegistration>(), knobOptions()),
      parallelKnob(boxOf<&VantorAssets::master_knob_002::getRegistration>(), knobOptions()),
      outLevelKnob(boxOf<&VantorAssets::master_knob_003::getRegistration>(), knobOptions()),
      harmonicsKnob(boxOf<&VantorAssets::master_knob_004::getRegistration>(), knobOptions()),
      lfSensKnob(boxOf<&VantorAssets::master_knob_005::getRegistration>(), knobOptions()),
      vuInputButton(boxOf<&VantorAssets::vu_button_001::getRegistration>(), vj::box::SwitchLaF::onOff, -1),
      vuOutputButton(boxOf<&VantorAssets::vu_button_002::getRegistration>(), vj::box::SwitchLaF::onOff, -1),
      vuGainButton(boxOf<&VantorAssets::vu_button_003::getRegistration>(), vj::box::SwitchLaF::onOff, -1),
      midSideSwitch(boxOf<&VantorAssets::master_button_002::getRegistration>(), vj::box::SwitchLaF::downUp,
                    -1),
      revisionVuButton(boxOf<&VantorAssets::master_button_001_splitted_vu::getRegistration>(),
                       vj::box::SwitchLaF::onOff, -1),
      revisionXtButton(boxOf<&VantorAssets::master_button_001_splitted_xt::getRegistration>(),
                       vj::box::SwitchLaF::onOff, -1),
      revisionAButton(boxOf<&VantorAssets::master_button_001_splitted_a::getRegistration>(),
                      vj::box::SwitchLaF::onOff, -1),
      aOverEasySwitch(boxOf<&VantorAssets::a_button_001::getRegistration>(), vj::box::SwitchLaF::onOff, -1),
      overEasyLedPreload(aLed002(), kPreloadMode),
      aMeterModeSwitch(boxOf<&VantorAssets::a_button_002::getRegistration>(), vj::box::SwitchLaF::onOff, -1),
      meterModeLedPreload(aLed004(), kPreloadMode),
      vuThresholdKnob(boxOf<&VantorAssets::vu_knob_001::getRegistration>(), knobOptions()),
      vuCompressionKnob(boxOf<&VantorAssets::vu_knob_002::getRegistration>(), knobOptions()),
      vuOutGainKnob(boxOf<&VantorAssets::vu_knob_003::getRegistration>(), knobOptions()),
      needlePreload(vuMeter(), kPreloadMode),
      stripThresholdKnob(boxOf<&VantorAssets::a_knob_001::getRegistration>(), knobOptions()),
      stripCompressionKnob(boxOf<&VantorAssets::a_knob_002::getRegistration>(), knobOptions()),
      stripOutGainKnob(boxOf<&VantorAssets::a_knob_003::getRegistration>(), knobOptions()),
      xtOverEasySwitch(boxOf<&VantorAssets::xt_button_001::getRegistration>(), vj::box::SwitchLaF::onOff, -1),
      xtMeterModeSwitch(boxOf<&VantorAssets::xt_button_002::getRegistration>(), vj::box::SwitchLaF::onOff,
                        -1),
      soloSwitch(boxOf<&VantorAssets::solo::getRegistration>(), vj::box::SwitchLaF::onOff, -1)
{
}

// The boxes requested by the constructor are complete before lookAndFeels is, and statics are
// destroyed in reverse order. At unload the look-and-feels therefore go first, while their boxes
// still exist.
SharedLookAndFeels& sharedLookAndFeels()
{
    static SharedLookAndFeels lookAndFeels;
    return lookAndFeels;
}

} // namespace EditorCatalog

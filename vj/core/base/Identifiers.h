#pragma once

#include <juce_core/juce_core.h>

/** The framework's vocabulary: names used in XML documents, action messages, component properties
    and server calls. Inline variables, so every translation unit shares one object of each and the
    objects exist before any static initialiser that includes this header runs. */
namespace vj
{

/** Image property holding the name of the file an asset-box frame was decoded from. */
inline const juce::Identifier fileNameProperty{"file_name"};

namespace ParameterXml
{
inline const juce::String tag{"parameter"};
inline const juce::String nameAttribute{"name"};
} // namespace ParameterXml

/** Element and attribute names of preset and bank documents. */
namespace PresetXml
{
inline const juce::String managerFormatVersion{"manager_format_version"};
inline const juce::String name{"name"};
inline const juce::String flag{"flag"};
inline const juce::String index{"index"};
inline const juce::String productName{"product_name"};
inline const juce::String createdWith{"created_with"};
inline const juce::String allowCondition{"allow_condition"};
inline const juce::String content{"content"};
inline const juce::String preset{"preset"};
inline const juce::String bank{"bank"};
} // namespace PresetXml

/** Action names that begin the preset manager's action messages; the arguments follow as
    TokenList tokens. */
namespace PresetActions
{
inline const juce::String databaseOpened{"pm_do"};
inline const juce::String databaseClosed{"pm_dc"};
inline const juce::String bankInserted{"pm_bi"};
inline const juce::String bankDeleted{"pm_bd"};
inline const juce::String bankCleared{"pm_be"};
inline const juce::String bankChanged{"pm_bh"};
inline const juce::String bankMoved{"pm_bm"};
inline const juce::String presetInserted{"pm_pi"};
inline const juce::String presetDeleted{"pm_pd"};
inline const juce::String presetChanged{"pm_ph"};
inline const juce::String presetMoved{"pm_pm"};
} // namespace PresetActions

/** Keys under which the preset manager component remembers its selection. */
namespace PresetSelectionKeys
{
inline const juce::String lastSelectedBank{"lastSelectedBank"};
inline const juce::String presetsSelectedInBanks{"presetsSelectedInBanks"};
} // namespace PresetSelectionKeys

namespace ServerMethods
{
/** The connectivity probe. */
inline const juce::String checkConnection{"chco"};
} // namespace ServerMethods

/** Kinds with which the editor content tags each parameter control. */
namespace ControlKind
{
inline const juce::String pSlider{"pSlider"};
inline const juce::String pButton{"pButton"};
inline const juce::String pTally{"pTally"};
inline const juce::String pSwitch{"pSwitch"};
inline const juce::String pRadio{"pRadio"};
inline const juce::String pSyncSwitch{"pSyncSwitch"};
inline const juce::String pTap{"pTap"};
inline const juce::String pDisplay{"pDisplay"};
inline const juce::String pEditor{"pEditor"};
inline const juce::String pCombo{"pCombo"};
inline const juce::String pSprite{"pSprite"};
} // namespace ControlKind

namespace ComponentPath
{
/** Component property holding the component's path in its container. */
inline const juce::String property{"vj_componentPath"};
/** Separator between the names of a path. */
inline const juce::String separator{"/"};
} // namespace ComponentPath

} // namespace vj

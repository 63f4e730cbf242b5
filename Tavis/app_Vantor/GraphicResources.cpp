/*
 * Sets the box folder and enables digest checking before the loop, so that every check runs with
 * both in place; an empty registry passes.
 */
#include "Tavis/app_Vantor/GraphicResources.h"

#include "vj/core/PluginResources.h"
#include "vj/gui/box/BoxRegistration.h"

bool checkGraphicResources()
{
    vj::box::setBoxFolder(
        vj::PluginResources::getInstance()->getInstallationFolder().getChildFile("assets_box"));
    vj::box::setDigestCheckingEnabled(true);

    for (const auto* registration : vj::boxResourceRegistry())
        if (!vj::box::isBoxFileValid(*registration))
            return false;
    return true;
}

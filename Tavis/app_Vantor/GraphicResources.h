#pragma once

/** Points the asset boxes at "assets_box" in the installation folder and checks every registered box
    (existence, byte size and MD5 digest) in registration order; false at the first failure. */
bool checkGraphicResources();

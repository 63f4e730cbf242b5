/*
 * Gives the folder compiled in as VJ_TEST_DATA_ROOT, or an empty file without it.
 */
#include "vj/core/base/InitialDataRoot.h"

namespace vj
{
juce::File initialDataRoot()
{
#ifdef VJ_TEST_DATA_ROOT
    return juce::File(juce::String::fromUTF8(VJ_TEST_DATA_ROOT));
#else
    return {};
#endif
}
} // namespace vj

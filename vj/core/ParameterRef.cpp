/*
 * Converts parameter references to and from a handle token followed by a name token.
 */
#include "vj/core/ParameterRef.h"

namespace vj
{
bool ParameterRef::readTokens(const TokenList& tokens)
{
    if (tokens.size() < 2)
        return false;
    // Text without a leading integer reads as handle 0, not as a failure.
    effectHandle = tokens.get(0).getIntValue();
    name = tokens.get(1);
    return true;
}

TokenList ParameterRef::writeTokens() const
{
    TokenList tokens;
    tokens.add((int)effectHandle);
    tokens.add(name);
    return tokens;
}

const ParameterRef& ParameterRef::empty()
{
    static const ParameterRef none;
    return none;
}

} // namespace vj

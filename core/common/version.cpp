/*
 * Returns the text of MARVEX_VERSION, a macro the build must define.
 */
#include "core/common/version.hpp"

namespace marvex {

const char* marvex_version()
{
    return MARVEX_VERSION;
}

} // namespace marvex

/*
 * Turns a C runtime error number into a FileError that keeps the number beside its message.
 */
#include "platform/file_access.hpp"

#include <cerrno>
#include <cstring>

namespace marvex {

FileError file_error_from_errno(int code)
{
    const FileErrorKind kind = (code == ENOENT || code == ENOTDIR) ? FileErrorKind::NotFound : FileErrorKind::Other;
    return FileError{kind, std::strerror(code), code};
}

} // namespace marvex

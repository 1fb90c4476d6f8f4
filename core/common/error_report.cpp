/*
 * Puts errors into words at two lengths: a full report with its chain of causes, and a short
 * phrase chosen by error number.
 */
#include "core/common/error_report.hpp"

#include <cerrno>
#include <cstring>

namespace marvex {

std::string format_error_report(const ErrorReport& error)
{
    std::string report = "Error: " + error.message + "\n";
    if (!error.causes.empty()) {
        report += "\nCaused by:\n";
        // Causes print in stored order, which ErrorReport::wrap builds from the outermost inwards.
        for (const std::string& cause : error.causes) {
            report += "    " + cause + "\n";
        }
    }
    return report;
}

std::string short_file_cause(int file_error)
{
    switch (file_error) {
    case 0:
        return "not a file";
    case EROFS:
        return "folder is read-only";
    case EACCES:
    case EPERM:
        return "no permission";
    case ENOSPC:
        return "disk full";
#if defined(EDQUOT)
    // Not every platform defines this number, hence the guard.
    case EDQUOT:
        return "disk quota used up";
#endif
    case ENOENT:
        return "not found";
    case ENOTDIR:
        return "a file is in the way";
    case EISDIR:
        return "a folder is in the way";
    case ENAMETOOLONG:
        return "name too long";
    case EMFILE:
    case ENFILE:
        return "too many open files";
    case EIO:
        return "disk error";
    default:
        // The text varies by platform; returning std::string copies it before a later strerror
        // call can overwrite it.
        return std::strerror(file_error);
    }
}

} // namespace marvex

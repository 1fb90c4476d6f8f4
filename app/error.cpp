/*
 * Builds the printed form of an error, one line per cause in stored order, ending with a newline.
 */
#include "app/error.hpp"

namespace marvex {

std::string format_error_report(const AppError& error)
{
    std::string report = "Error: " + error.message + "\n";
    if (!error.causes.empty()) {
        report += "\nCaused by:\n";
        for (const std::string& cause : error.causes) {
            report += "    " + cause + "\n";
        }
    }
    return report;
}

} // namespace marvex

/*
 * Formats a system error for display, such as "unknown error (os error 5)".
 */
#include "platform/platform.h"

namespace platform {

std::string OsError::describe() const { return text + " (os error " + std::to_string(code) + ")"; }

}  // namespace platform

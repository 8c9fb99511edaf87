/*
 * Reads the host name into a zeroed buffer whose last byte is never written, so the result stays
 * terminated.
 */
#include "platform/core/system.h"

#include <climits>
#include <unistd.h>

namespace plat {

std::string computer_name() {
    char buf[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "localhost";
    return buf;
}

} // namespace plat

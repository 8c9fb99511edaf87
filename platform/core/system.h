#pragma once
#include <string>

namespace plat {

// This computer's name (the host name), as the network player's default name. Never empty:
// "localhost" when the system has none. Callers that keep a fixed length cut it themselves.
std::string computer_name();

} // namespace plat

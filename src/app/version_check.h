#pragma once

#include <string_view>

namespace lantrov::app {

// The number of a version text such as "VER. 1.002" or "1.002": the text after
// the first blank (or the whole text), trimmed, whose characters 1, 3, 4 and 5
// are read as one decimal number ("1.002" gives 1002). -1 when the text is
// shorter than five characters or those four are not all digits.
int Conv_Version(std::string_view text);

// Asks the update server `server` ("http://host[:port]") for the current
// version of this software; true exactly when it names a newer one.
// Blocks for at most about ten seconds. Every failure (no connection, an
// error status, a broken or oversized reply) counts as an empty reply.
bool Check_Version(std::string_view server);

}  // namespace lantrov::app

#pragma once

#include <string_view>

namespace net {

// True when the reply's status line says success (2xx). A reply that does not
// is an error page, never a result, whatever its body holds: such a page may
// contain text that looks like a marker.
bool IsSuccessfulReply(std::string_view reply);

}  // namespace net

#pragma once
// Trace lines of the link: a category ("Status" or "Skype_x11") and a text.
// They feed a debug log only; the user never sees them.

#include <string_view>

namespace skype {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // Called from the link's threads and from inside the X error handlers, so an
  // implementation must be thread-safe and must not call Xlib.
  virtual void Trace(std::string_view category, std::string_view text) = 0;
};

// Discards every line; the default when nobody wants a debug log.
TraceSink& NullTrace();

}  // namespace skype

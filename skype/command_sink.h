#pragma once
// The one way to send a command line to the client. Fire-and-forget: answers
// arrive later as notification lines and are matched by object id.

#include <string_view>

namespace skype {

class CommandSink {
 public:
  virtual ~CommandSink() = default;
  // `command` is one UTF-8 command line, without terminator (anything after an
  // embedded NUL is not sent). Returns false when nothing was sent because the
  // link is not attached; such a command is dropped, not queued. Any thread.
  virtual bool SendCommand(std::string_view command) = 0;
};

// Converts a wide command to UTF-8 and sends it.
bool SendText(CommandSink& sink, std::wstring_view command);

}  // namespace skype

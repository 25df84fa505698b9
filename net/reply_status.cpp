#include "net/reply_status.h"

namespace net {

bool IsSuccessfulReply(std::string_view reply) {
  // "HTTP/1.0 200 OK": the version, one space, three digits, then a space or
  // the end of the line.
  constexpr std::string_view kVersion = "HTTP/";
  if (reply.substr(0, kVersion.size()) != kVersion) return false;
  const std::size_t lineEnd = reply.find_first_of("\r\n");
  const std::string_view line = reply.substr(0, lineEnd);
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  const std::string_view status = line.substr(space + 1);
  if (status.size() < 3) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if (status[i] < '0' || status[i] > '9') return false;
  if (status.size() > 3 && status[3] != ' ') return false;
  return status[0] == '2';
}

}  // namespace net

// Fuzz target: a mode file's text read as the stages to start, and as a mode's
// name. Whatever the line says, a pipeline we would start has only stages with
// a program name, each told to flush at every '\0'.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "offline/mode_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto stages = offline::ParseModeLine(text)) {
    if (stages->empty()) std::abort();
    for (const std::vector<std::string>& argv : *stages) {
      if (argv.empty() || argv.front().empty()) std::abort();
      // An argument with a NUL would be cut when the stage starts.
      for (const std::string& arg : argv)
        if (arg.find('\0') != std::string::npos) std::abort();
      if (std::find(argv.begin() + 1, argv.end(), "-z") == argv.end()) std::abort();
    }
  }
  // A mode's name is a file name: the line's first word stands in for one.
  offline::ParseModeName(text.substr(0, text.find_first_of(" \n")));
  return 0;
}

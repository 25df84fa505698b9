#pragma once
// The Python stand-in client (sim/skype) run as a child process on a given
// display, with its control socket and its transcript.

#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "tests/skype/x11_support.h"

namespace skype_test {

class StandIn {
 public:
  // Starts the stand-in with `scenarioJson` and waits for its "READY".
  StandIn(const std::string& display, const std::string& scenarioJson);
  ~StandIn();

  // One control command; returns its reply line ("ok ...", "error ...").
  std::string Control(const std::string& command);
  // The value of an "ok <value>" reply; fails the test otherwise.
  std::string Ok(const std::string& command);

  // The transcript so far: pairs of direction ("recv" / "sent") and line.
  std::vector<std::pair<std::string, std::string>> Transcript() const;
  std::vector<std::string> Received() const;

 private:
  testing_support::TempDir dir_;
  std::unique_ptr<Process> process_;
  int control_ = -1;
  std::string pending_;
};

}  // namespace skype_test

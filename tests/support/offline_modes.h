#pragma once
// A modes folder of the test's own, holding copies of chosen installed
// Apertium mode files, so that a test decides which pairs the program finds.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "support/temp_dir.h"

namespace testing_support {

inline const std::filesystem::path kSystemModes = "/usr/share/apertium/modes";

class ModesFolder {
 public:
  // Copies "<mode>.mode" of every mode named; a mode that is not installed
  // fails the test (scripts/bootstrap installs the English-Spanish pair).
  explicit ModesFolder(std::initializer_list<const char*> modes = {}) {
    for (const char* mode : modes) {
      const std::filesystem::path file = kSystemModes / (std::string(mode) + ".mode");
      std::error_code error;
      std::filesystem::copy_file(file, dir_.path() / file.filename(), error);
      if (error) ADD_FAILURE() << file << " is not installed: " << error.message();
    }
  }

  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

}  // namespace testing_support

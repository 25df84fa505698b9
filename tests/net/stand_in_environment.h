#pragma once
// One stand-in web service for a whole test program: started before the first
// test with its request log in a private folder, TESSAVO_SERVICE_ADDRESS
// pointed at it, and ended after the last test.
//
//   const auto* const theEnvironment =
//       testing::AddGlobalTestEnvironment(new net_testing::StandInEnvironment({"--no-apertium"}));
//   ... theStandIn->port(), theLog ...

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "support/temp_dir.h"

namespace net_testing {

inline std::unique_ptr<StandIn> theStandIn;
inline std::string theLog;  // the stand-in's request log, a JSON line per request

class StandInEnvironment : public testing::Environment {
 public:
  explicit StandInEnvironment(std::vector<std::string> arguments = {}) : arguments_(std::move(arguments)) {}

  void SetUp() override {
    dir_ = std::make_unique<testing_support::TempDir>();
    theLog = (dir_->path() / "requests.jsonl").string();
    theStandIn = std::make_unique<StandIn>(theLog, arguments_);
    ::setenv("TESSAVO_SERVICE_ADDRESS", ("127.0.0.1:" + std::to_string(theStandIn->port())).c_str(), 1);
  }
  void TearDown() override {
    theStandIn.reset();
    dir_.reset();
  }

 private:
  std::vector<std::string> arguments_;
  std::unique_ptr<testing_support::TempDir> dir_;
};

}  // namespace net_testing

/*
 * Tests the child-process wrapper: arguments reach the program as separate entries with no shell
 * expansion, pipes carry text both ways, output past the caller's cap is a failure, a write to a
 * child that has ended fails without ending the test, a missing program or empty argument list
 * does not start, and Stop ends the child's whole process group, grandchildren too, even when
 * SIGTERM is ignored.
 */
#include "base/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <thread>

#include "support/eventually.h"
#include "support/test_process.h"

namespace {

using namespace std::chrono_literals;

using testing_support::ProcessEnded;

TEST(ChildProcess, ArgumentsReachTheProgramAsGivenNeverThroughAShell) {
  base::ChildProcess child;
  ASSERT_TRUE(
      child.Start({"printf", "%s|", "two words", "$(touch /nonexistent)", "a;b", "*"}, {.output = true}));
  // printf reuses its format for each argument, so every argument comes back followed by a bar;
  // 1000 is the most output the caller takes.
  EXPECT_EQ(child.ReadOutput(1000, 1h), "two words|$(touch /nonexistent)|a;b|*|");
  EXPECT_EQ(child.WaitFor(1h), 0);
  EXPECT_FALSE(child.Running());
}

TEST(ChildProcess, PipesCarryTextBothWaysAndOutputIsBounded) {
  base::ChildProcess filter;
  ASSERT_TRUE(filter.Start({"tr", "a-z", "A-Z"}, {.input = true, .output = true}));
  ASSERT_TRUE(filter.Write("hello, world\n", 1h));
  filter.CloseInput();
  EXPECT_EQ(filter.ReadOutput(1000, 1h), "HELLO, WORLD\n");
  EXPECT_EQ(filter.WaitFor(1h), 0);

  base::ChildProcess flood;
  ASSERT_TRUE(flood.Start({"head", "-c", "100000", "/dev/zero"}, {.output = true}));
  // head writes 100000 bytes, far past the 1000 taken, so ReadOutput gives nullopt rather than a
  // cut string, and Stop ends the child.
  EXPECT_EQ(flood.ReadOutput(1000, 1h), std::nullopt) << "more than the caller takes is a failure";
  flood.Stop();
  EXPECT_FALSE(flood.Running());

  // A child that ends without reading: the write fails, and the program
  // (this test) is not ended by SIGPIPE.
  base::ChildProcess deaf;
  ASSERT_TRUE(deaf.Start({"true"}, {.input = true}));
  EXPECT_EQ(deaf.WaitFor(1h), 0);
  EXPECT_FALSE(deaf.Write(std::string(100000, 'x'), 1h));
}

TEST(ChildProcess, AMissingProgramDoesNotStart) {
  base::ChildProcess child;
  EXPECT_FALSE(child.Start({"tessavo-no-such-program"}));
  // An empty argument list names no program and fails the same way.
  EXPECT_FALSE(child.Start({}));
  EXPECT_FALSE(child.Running());
  EXPECT_EQ(child.WaitFor(1ms), std::nullopt);
}

// Starts `script` under sh; it writes its grandchild's pid into a file, which
// the test reads once it is there.
pid_t StartWithGrandchild(base::ChildProcess& child, const std::string& script) {
  char folder[] = "/tmp/tessavo-child-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return -1;
  const std::string file = std::string(folder) + "/pid";
  // Under sh -c the word after the script is $0 and the file is $1, where the script writes its
  // backgrounded child's pid.
  if (!child.Start({"sh", "-c", script, "sh", file})) return -1;
  std::string text;
  // Until the shell has written the whole line.
  const bool written = testing_support::Eventually(
      [&] {
        std::ifstream in(file);
        // Reads the whole file, as no NUL comes; echo's trailing newline shows the line is
        // complete, so a pid half written is never parsed.
        std::getline(in, text, '\0');
        return !text.empty() && text.back() == '\n';
      },
      60s);
  std::remove(file.c_str());
  ::rmdir(folder);
  // Gives -1 if the folder, the start or the wait fails, which the caller's ASSERT_GT rejects.
  return written ? static_cast<pid_t>(std::stol(text)) : -1;
}

TEST(ChildProcess, WaitsEndOnStopAndStopEndsTheWholeGroup) {
  struct Case {
    const char* name;
    std::string script;
  } cases[] = {
      {"plain", "sleep 300 & echo $! > \"$1\"; wait"},
      // Ignoring SIGTERM (and passing that on to the grandchild) only earns SIGKILL.
      {"ignores SIGTERM", "trap '' TERM; sleep 300 & echo $! > \"$1\"; wait"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::ChildProcess child;
    const pid_t grandchild = StartWithGrandchild(child, c.script);
    ASSERT_GT(grandchild, 0) << "the shell never wrote its child's pid";

    std::stop_source stop;
    std::promise<void> waiting;
    auto waited = std::async(std::launch::async, [&] {
      waiting.set_value();
      return child.WaitFor(1h, stop.get_token());
    });
    waiting.get_future().wait();
    stop.request_stop();
    EXPECT_EQ(waited.get(), std::nullopt) << "a stop request ends the wait, not the child";
    EXPECT_TRUE(child.Running());

    // Stop gets 50 ms; Running must be false as soon as it returns, in the case whose shell
    // ignores SIGTERM as well.
    child.Stop(50ms);
    EXPECT_FALSE(child.Running());
    // The signal is on its way.
    EXPECT_TRUE(testing_support::Eventually([&] { return ProcessEnded(grandchild); }, 30s))
        << "the grandchild " << grandchild << " outlived its group's end";
  }
}

}  // namespace

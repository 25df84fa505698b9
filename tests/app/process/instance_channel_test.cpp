// The channel by which a second start reaches the running instance.

#include "app/process/instance_channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>

#include "app/process/instance_lock.h"
#include "support/temp_dir.h"

namespace process {
namespace {

using namespace std::chrono_literals;

// Connects to `path`, sends `text` and returns what comes back until the end.
std::string Exchange(const std::filesystem::path& path, const std::string& text) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
    ::shutdown(fd, SHUT_WR);
    char buffer[64];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) reply.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return reply;
}

TEST(InstanceChannel, ASecondStartAsksTheRunningInstanceToShowItself) {
  testing_support::TempDir folder;
  const auto path = folder.path() / "instance.socket";
  // A socket file left by an instance that was killed does not stand in the way.
  {
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
  }
  std::atomic<int> shown{0};
  auto channel = InstanceChannel::Listen(path, [&] { ++shown; });
  ASSERT_NE(channel, nullptr);

  // Anything but the request shows nothing and gets no answer.
  EXPECT_EQ(Exchange(path, "hello\n"), "");
  EXPECT_EQ(Exchange(path, ""), "");
  EXPECT_TRUE(InstanceChannel::AskToShow(path, 5s));
  EXPECT_EQ(shown.load(), 1);
  EXPECT_TRUE(InstanceChannel::AskToShow(path, 5s));
  EXPECT_EQ(shown.load(), 2);

  // Gone with the instance: nobody answers and the file is removed.
  channel.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(InstanceChannel::AskToShow(path, 100ms));
}

TEST(InstanceChannel, APathThatDoesNotFitASocketAddressGivesNoChannel) {
  testing_support::TempDir folder;
  const auto path = folder.path() / std::string(200, 'x');
  EXPECT_EQ(InstanceChannel::Listen(path, [] {}), nullptr);
  EXPECT_FALSE(InstanceChannel::AskToShow(path, 100ms));
}

// The lock belongs to a running start, not to a file's contents: a file left
// by an abrupt end (naming a process id that is now another program's) keeps
// nobody out, and a lock let go of is free at once.
TEST(InstanceLock, HeldOnlyByARunningStart) {
  testing_support::TempDir folder;
  const auto path = folder.path() / "instance.lock";
  {
    std::ofstream leftOver(path);
    leftOver << ::getppid() << "\n";  // a live process that is not us
  }
  {
    InstanceLock first(path);
    EXPECT_EQ(first.state(), InstanceLock::State::kAcquired);
    InstanceLock second(path);
    EXPECT_EQ(second.state(), InstanceLock::State::kHeldElsewhere);
  }
  EXPECT_EQ(InstanceLock(path).state(), InstanceLock::State::kAcquired);

  // No lock file can be made: the check is not made, and the caller knows.
  EXPECT_EQ(InstanceLock(folder.path() / "missing" / "instance.lock").state(),
            InstanceLock::State::kUnavailable);
  // A link planted where the lock goes is not followed.
  std::filesystem::create_symlink(folder.path() / "elsewhere", folder.path() / "planted");
  EXPECT_EQ(InstanceLock(folder.path() / "planted").state(), InstanceLock::State::kUnavailable);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere"));
}

// Before an abrupt end (_Exit) the listening channel's socket file goes.
TEST(InstanceChannel, TheSocketFileCanBeRemovedBeforeAnAbruptEnd) {
  testing_support::TempDir folder;
  const auto path = folder.path() / "instance.socket";
  auto channel = InstanceChannel::Listen(path, [] {});
  ASSERT_NE(channel, nullptr);
  InstanceChannel::RemoveSocketFileNow();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(InstanceChannel::AskToShow(path, 100ms));
}

}  // namespace
}  // namespace process

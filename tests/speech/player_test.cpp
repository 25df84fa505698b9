// The player thread and the speech folder, with a recording player put first
// on PATH: it logs its arguments, its standard input and the folder's mode,
// keeps a copy of the file it was given, and sleeps when the audio says so.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "speech/audio_player.h"
#include "speech/speech_folder.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kLimit = 60s;  // only a hang ever reaches it

std::string Reply(std::string_view body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + std::string(body);
}

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(testing_support::ReadFile(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool IsEmptyFolder(const fs::path& folder) { return fs::is_empty(folder); }

// Processes of the group that are still running (zombies waiting for a
// reaper do not count: they play nothing).
int LiveMembersOfGroup(pid_t group) {
  int live = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string number = entry.path().filename();
    if (number.find_first_not_of("0123456789") != std::string::npos) continue;
    std::istringstream stat(testing_support::ReadFile(entry.path() / "stat"));
    std::string pid, name, state;
    pid_t parent = 0, processGroup = 0;
    // The name is in parentheses and has no spaces for the processes here.
    if (stat >> pid >> name >> state >> parent >> processGroup && processGroup == group && state != "Z")
      ++live;
  }
  return live;
}

// Polls for something the player does; fails the test after kLimit.
template <class Condition>
bool Eventually(Condition&& condition) {
  return testing_support::Eventually(condition, kLimit);
}

class PlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path bin = dir_.path() / "bin";
    fs::create_directory(bin);
    record_ = dir_.path() / "record";
    fs::create_directory(record_);
    const fs::path script = bin / "mplayer";
    std::ofstream(script) << "#!/bin/sh\n"
                             "rec='"
                          << record_.native()
                          << "'\n"
                             "for last in \"$@\"; do :; done\n"
                             "n=$(cat \"$rec/log\" 2>/dev/null | grep -c '^start')\n"
                             "echo \"start $$ $*\" >> \"$rec/log\"\n"
                             "echo \"stdin $(readlink /proc/$$/fd/0)\" >> \"$rec/log\"\n"
                             "echo \"folder $(stat -c '%a %u' \"$(dirname \"$last\")\")\" >> \"$rec/log\"\n"
                             "cp \"$last\" \"$rec/copy$n\"\n"
                             "if grep -q SLEEP \"$last\"; then touch \"$rec/sleeping\"; sleep 600; fi\n"
                             "echo end >> \"$rec/log\"\n";
    fs::permissions(script, fs::perms::owner_all);
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.native() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }

  std::vector<std::string> Log() { return Lines(record_ / "log"); }
  std::string Copy(int n) { return testing_support::ReadFile(record_ / ("copy" + std::to_string(n))); }

  testing_support::TempDir dir_;
  fs::path record_;
  std::string oldPath_;
};

TEST_F(PlayerTest, PlaysTheExactBodyFromAPrivateFolderAndRemovesTheFile) {
  speech::SpeechFolder folder(dir_.path() / "TessavoVarenth");
  ASSERT_TRUE(folder.Ready());
  speech::AudioPlayer player(folder);
  player.Start();
  using namespace std::string_literals;
  const std::string body = "ID3\x03\0\0\xff\xfb\x90\r\n\r\nmore\0"s + std::string(5000, '\xaa');
  ASSERT_TRUE(player.PlayAudioResponse(Reply(body)));
  ASSERT_TRUE(player.WaitUntilIdle(kLimit));

  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 4u);
  std::istringstream start(log[0]);
  std::string word, pid, file;
  std::vector<std::string> options;
  start >> word >> pid;
  for (std::string arg; start >> arg;) options.push_back(arg);
  ASSERT_EQ(options.size(), 4u);
  file = options.back();
  options.pop_back();
  EXPECT_EQ(options, (std::vector<std::string>{"-noconsolecontrols", "-nolirc", "-really-quiet"}));
  EXPECT_EQ(fs::path(file).parent_path(), folder.Path());
  EXPECT_EQ(fs::path(file).extension(), ".mp3");
  EXPECT_EQ(log[1], "stdin /dev/null");
  EXPECT_EQ(log[2], "folder 700 " + std::to_string(::geteuid()));
  EXPECT_TRUE(Copy(0) == body);  // not printed: it is binary
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(IsEmptyFolder(folder.Path()));
}

TEST_F(PlayerTest, RepliesWithoutAudioPlayNothingAndTheRestPlayInOrderOneAtATime) {
  speech::SpeechFolder folder(dir_.path() / "TessavoVarenth");
  speech::AudioPlayer player(folder);
  player.Start();
  for (const std::string& bad : {std::string(), Reply(""), std::string("HTTP/1.0 200 OK\r\nX: y\r\n"),
                                 std::string("HTTP/1.0 500 Internal Server Error\r\n\r\n<html>oops</html>")})
    EXPECT_FALSE(player.PlayAudioResponse(bad)) << bad;
  for (const char* body : {"one", "two", "three"}) EXPECT_TRUE(player.PlayAudioResponse(Reply(body)));
  ASSERT_TRUE(player.WaitUntilIdle(kLimit));

  // Only the three, in arrival order, each player gone before the next began.
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 12u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(log[4 * i].starts_with("start ")) << log[4 * i];
    EXPECT_EQ(log[4 * i + 3], "end");
  }
  EXPECT_EQ(Copy(0), "one");
  EXPECT_EQ(Copy(1), "two");
  EXPECT_EQ(Copy(2), "three");
  EXPECT_TRUE(IsEmptyFolder(folder.Path()));
}

TEST_F(PlayerTest, StopEndsTheRunningPlayerAndDropsTheWaitingOnes) {
  speech::SpeechFolder folder(dir_.path() / "TessavoVarenth");
  speech::AudioPlayer player(folder);
  player.Start();
  ASSERT_TRUE(player.PlayAudioResponse(Reply("SLEEP")));
  ASSERT_TRUE(player.PlayAudioResponse(Reply("queued before the stop")));
  ASSERT_TRUE(Eventually([&] { return fs::exists(record_ / "sleeping"); }));
  player.StopActive();
  ASSERT_TRUE(player.WaitUntilIdle(kLimit));
  EXPECT_TRUE(IsEmptyFolder(folder.Path()));

  // A message after the stop is spoken again.
  ASSERT_TRUE(player.PlayAudioResponse(Reply("after")));
  ASSERT_TRUE(player.WaitUntilIdle(kLimit));
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 7u);  // the stopped player never logged its end
  EXPECT_EQ(Copy(0), "SLEEP");
  EXPECT_EQ(Copy(1), "after");
}

TEST_F(PlayerTest, ShutdownEndsASleepingPlayerAndItsChildren) {
  speech::SpeechFolder folder(dir_.path() / "TessavoVarenth");
  speech::AudioPlayer player(folder);
  player.Start();
  ASSERT_TRUE(player.PlayAudioResponse(Reply("SLEEP")));
  ASSERT_TRUE(Eventually([&] { return fs::exists(record_ / "sleeping"); }));
  std::istringstream start(Log().at(0));
  std::string word;
  pid_t pid = 0;
  start >> word >> pid;
  ASSERT_GT(pid, 0);
  player.Shutdown();
  // The player led its own group; nothing of it runs any more.
  EXPECT_EQ(LiveMembersOfGroup(pid), 0);
  EXPECT_TRUE(IsEmptyFolder(folder.Path()));
  EXPECT_FALSE(player.PlayAudioResponse(Reply("too late")));
}

TEST_F(PlayerTest, AMissingOrFailingPlayerLeavesNoFileAndDoesNotHang) {
  speech::SpeechFolder folder(dir_.path() / "TessavoVarenth");
  for (const char* program : {"tessavo-no-such-player", "false"}) {
    speech::PlayerOptions options;
    options.program = program;
    speech::AudioPlayer player(folder, options);
    player.Start();
    EXPECT_TRUE(player.PlayAudioResponse(Reply("audio")));
    EXPECT_TRUE(player.WaitUntilIdle(kLimit)) << program;
    EXPECT_TRUE(IsEmptyFolder(folder.Path())) << program;
  }
}

TEST(SpeechFolder, UsesOnlyAPrivateFolderOfOurOwn) {
  testing_support::TempDir dir;
  const fs::path preferred = dir.path() / "TessavoVarenth";
  auto mode = [](const fs::path& p) {
    struct stat info {};
    ::lstat(p.c_str(), &info);
    return info.st_mode & 07777;
  };

  // Missing: made private.
  {
    speech::SpeechFolder folder(preferred);
    EXPECT_EQ(folder.Path(), preferred);
    EXPECT_EQ(mode(preferred), 0700u);
  }
  // Ours but open to others, with left-overs: tightened, audio files removed.
  ::chmod(preferred.c_str(), 0777);
  testing_support::WriteFile(preferred / "4711.mp3", "old");
  testing_support::WriteFile(preferred / "speech-1.wav", "old");
  testing_support::WriteFile(preferred / "notes.txt", "keep");
  {
    speech::SpeechFolder folder(preferred);
    EXPECT_EQ(folder.Path(), preferred);
    EXPECT_FALSE(folder.UsesFallback());
    EXPECT_EQ(mode(preferred), 0700u);
    EXPECT_FALSE(fs::exists(preferred / "4711.mp3"));
    EXPECT_FALSE(fs::exists(preferred / "speech-1.wav"));
    EXPECT_TRUE(fs::exists(preferred / "notes.txt"));
    const std::optional<speech::AudioFile> file = folder.Save("abc");
    ASSERT_TRUE(file);
    EXPECT_EQ(mode(file->Path()), 0600u);
  }
  // A link planted in its place: neither it nor what it points to is used or
  // emptied; a fresh private folder beside it is, and goes at exit.
  fs::remove_all(preferred);
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directory(elsewhere);
  testing_support::WriteFile(elsewhere / "song.mp3", "mine");
  fs::create_directory_symlink(elsewhere, preferred);
  fs::path fallback;
  {
    speech::SpeechFolder folder(preferred);
    ASSERT_TRUE(folder.Ready());
    EXPECT_TRUE(folder.UsesFallback());
    fallback = folder.Path();
    EXPECT_EQ(fallback.parent_path(), dir.path());
    EXPECT_EQ(mode(fallback), 0700u);
    const std::optional<speech::AudioFile> file = folder.Save("abc");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Path().parent_path(), fallback);
  }
  EXPECT_FALSE(fs::exists(fallback));
  EXPECT_TRUE(fs::exists(elsewhere / "song.mp3"));
  EXPECT_TRUE(fs::is_symlink(preferred));

  // Another user's folder (only root can make one here).
  if (::geteuid() == 0) {
    fs::remove(preferred);
    fs::create_directory(preferred);
    ASSERT_EQ(::chown(preferred.c_str(), 65534, 65534), 0);
    speech::SpeechFolder folder(preferred);
    EXPECT_TRUE(folder.UsesFallback());
    EXPECT_NE(folder.Path(), preferred);
  }
}

}  // namespace

// The player thread and the speech folder, with a recording player put first
// on PATH: it logs its arguments, its standard input and the folder's mode,
// keeps a copy of the file it was given, and sleeps when the audio says so.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "speech/audio_player.h"
#include "speech/offline_voice.h"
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
  ASSERT_EQ(options.size(), 6u);
  file = options.back();
  options.pop_back();
  // Told the file is audio: the reply came over plain HTTP and reaches no other
  // parser of the player's.
  EXPECT_EQ(options, (std::vector<std::string>{"-noconsolecontrols", "-nolirc", "-really-quiet", "-demuxer",
                                               "audio"}));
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

// Each stop starts a new generation: audio of a message that arrived before
// it is refused, whenever it is offered, and whatever was being made ends.
TEST_F(PlayerTest, AfterAStopNothingOfTheEarlierMessagesIsPlayed) {
  speech::SpeechFolder folder(dir_.path() / "TessavoVarenth");
  speech::AudioPlayer player(folder);
  player.Start();
  const std::uint64_t before = player.Generation();
  std::atomic<bool> makingStarted{false}, makingEnded{false};
  ASSERT_TRUE(player.PlayMadeAudio(
      [&](const speech::SpeechFolder&, std::stop_token stop) -> std::optional<speech::AudioFile> {
        // A fetch that takes its time: only the stop ends it.
        makingStarted = true;
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        never.wait(lock, stop, [] { return false; });
        makingEnded = true;
        return std::nullopt;
      },
      before));
  ASSERT_TRUE(player.PlayAudioResponse(Reply("waiting behind it"), before));
  ASSERT_TRUE(Eventually([&] { return makingStarted.load(); }));
  player.StopActive();
  ASSERT_TRUE(player.WaitUntilIdle(kLimit));
  EXPECT_TRUE(makingEnded);

  // Jobs of the earlier messages that come late are refused.
  EXPECT_NE(player.Generation(), before);
  EXPECT_FALSE(player.PlayAudioResponse(Reply("late reply"), before));
  EXPECT_FALSE(player.PlayMadeAudio(
      [&](const speech::SpeechFolder& f, std::stop_token) { return f.Save("late made"); }, before));
  ASSERT_TRUE(player.PlayAudioResponse(Reply("after"), player.Generation()));
  ASSERT_TRUE(player.WaitUntilIdle(kLimit));
  ASSERT_EQ(Log().size(), 4u);
  EXPECT_EQ(Copy(0), "after");
  EXPECT_TRUE(IsEmptyFolder(folder.Path()));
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
  // The player led its own group; nothing of it runs any more (a member
  // that was sent SIGKILL may take a moment to finish dying).
  EXPECT_TRUE(Eventually([&] { return LiveMembersOfGroup(pid) == 0; })) << LiveMembersOfGroup(pid) << " left";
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

// A short WAV file: 16-bit mono PCM at 8 kHz, a quarter of a second of a tone.
std::string WaveFile() {
  constexpr std::uint32_t kRate = 8000, kSamples = kRate / 4;
  std::string wave;
  auto put = [&wave](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wave.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  wave += "RIFF";
  put(36 + kSamples * 2, 4);
  wave += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(kRate, 4);
  put(kRate * 2, 4);
  put(2, 2);
  put(16, 2);
  wave += "data";
  put(kSamples * 2, 4);
  for (std::uint32_t i = 0; i < kSamples; ++i) put(static_cast<std::uint16_t>((i / 8) % 2 ? 8000 : -8000), 2);
  return wave;
}

// The real player, told the file is plain audio, still plays both kinds the
// voices make: the web services' MP3 and the offline voice's WAV. Where the
// sound goes is the test's choice through the player's own configuration: no
// device, and an export filter that leaves a file behind once audio was decoded.
TEST(RealPlayer, PlaysMp3AndWaveAsPlainAudio) {
  if (!speech::OfflineVoiceInstalled("mplayer")) GTEST_SKIP() << "mplayer is not installed";
  testing_support::TempDir dir;
  const fs::path home = dir.path() / "mplayer", exported = dir.path() / "exported";
  fs::create_directory(home);
  testing_support::WriteFile(home / "config", "ao=null\naf=export=" + exported.native() + "\n");
  const std::optional<std::string> oldHome =
      std::getenv("MPLAYER_HOME") ? std::optional<std::string>(std::getenv("MPLAYER_HOME")) : std::nullopt;
  ::setenv("MPLAYER_HOME", home.c_str(), 1);
  const char* source = std::getenv("TESSAVO_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "run through ctest";
  const struct {
    const char* kind;
    std::string body;
  } files[] = {
      {"mp3", testing_support::ReadFile(fs::path(source) / "sim" / "web" / "fallback.mp3")},
      {"wav", WaveFile()},
  };
  speech::SpeechFolder folder(dir.path() / "TessavoVarenth");
  speech::AudioPlayer player(folder);
  player.Start();
  for (const auto& file : files) {
    SCOPED_TRACE(file.kind);
    ASSERT_GT(file.body.size(), 100u);
    fs::remove(exported);
    ASSERT_TRUE(player.PlayAudioResponse(Reply(file.body)));
    ASSERT_TRUE(player.WaitUntilIdle(kLimit));
    EXPECT_TRUE(fs::exists(exported)) << "the player decoded no audio";
  }
  if (oldHome)
    ::setenv("MPLAYER_HOME", oldHome->c_str(), 1);
  else
    ::unsetenv("MPLAYER_HOME");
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

// A run that ended without its destructors (killed, or its display gone)
// leaves its private folder beside the preferred one; the next start removes
// it, taking only what is surely its own.
TEST(SpeechFolder, PrivateFoldersLeftBehindGoAtTheNextStartAndAtExit) {
  testing_support::TempDir dir;
  const fs::path preferred = dir.path() / "TessavoVarenth";
  auto folderWith = [&](const std::string& name, std::initializer_list<const char*> files) {
    const fs::path folder = dir.path() / name;
    fs::create_directory(folder);
    for (const char* file : files) testing_support::WriteFile(folder / file, "x");
    return folder;
  };
  const fs::path stale = folderWith("TessavoVarenth-a1B2c3", {"speech-00aa.mp3", "speech-11bb.wav"});
  const fs::path empty = folderWith("TessavoVarenth-Zz9Yy8", {});
  // Not ours to remove: a link with such a name (nor what it points to), a
  // folder holding something else, and names mkdtemp does not make.
  const fs::path target = folderWith("target", {"song.mp3"});
  const fs::path link = dir.path() / "TessavoVarenth-L1nk00";
  fs::create_directory_symlink(target, link);
  const fs::path mixed = folderWith("TessavoVarenth-m1xed0", {"speech-22cc.mp3", "notes.txt"});
  const std::vector<fs::path> otherNames = {
      folderWith("TessavoVarenth-abc", {"a.mp3"}), folderWith("TessavoVarenth-abcdefg", {"a.mp3"}),
      folderWith("TessavoVarenthXabcdef", {"a.mp3"}), folderWith("TessavoVarenth-ab.def", {"a.mp3"})};
  std::optional<fs::path> foreign;
  if (::geteuid() == 0) {  // only root can make another user's folder here
    foreign = folderWith("TessavoVarenth-n0b0dy", {"speech-33dd.mp3"});
    ASSERT_EQ(::chown(foreign->c_str(), 65534, 65534), 0);
  }

  fs::create_directory_symlink(target, preferred);  // this run needs a private folder too
  {
    speech::SpeechFolder folder(preferred);
    ASSERT_TRUE(folder.UsesFallback());
    const fs::path fallback = folder.Path();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(empty));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(target / "song.mp3"));
    EXPECT_TRUE(fs::exists(mixed / "notes.txt"));
    for (const fs::path& other : otherNames) EXPECT_TRUE(fs::exists(other / "a.mp3")) << other;
    if (foreign) {
      EXPECT_TRUE(fs::exists(*foreign / "speech-33dd.mp3"));
    }

    // At exit, before any destructor runs (a program that leaves with
    // _Exit runs none): the folder goes with its audio, nothing more is saved.
    const std::optional<speech::AudioFile> kept = folder.Save("audio");
    ASSERT_TRUE(kept);
    folder.RemoveFallback();
    EXPECT_FALSE(fs::exists(fallback));
    EXPECT_FALSE(folder.Save("more"));
  }
  EXPECT_TRUE(fs::exists(target / "song.mp3"));
}

}  // namespace

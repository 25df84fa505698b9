// The offline voice: whether it is offered, which of the synthesiser's voices
// speaks a language, and messages made into speech by the real espeak-ng and
// played by a recording player put first on PATH; a synthesiser that never
// finishes is ended by the Stop button and by quitting.

#include "speech/offline_voice.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "speech/speech_folder.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kLimit = 60s;  // only a hang ever reaches it

// Polls for something the player does; fails the test after kLimit.
template <class Condition>
bool Eventually(Condition&& condition) {
  return testing_support::Eventually(condition, kLimit);
}

void WriteScript(const fs::path& file, const std::string& text) {
  testing_support::WriteFile(file, text);
  fs::permissions(file, fs::perms::owner_all);
}

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(testing_support::ReadFile(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// PATH is the test's for the duration of the object.
class PathFor {
 public:
  explicit PathFor(const std::string& path) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    ::setenv("PATH", path.c_str(), 1);
  }
  ~PathFor() { ::setenv("PATH", old_.c_str(), 1); }
  PathFor(const PathFor&) = delete;
  PathFor& operator=(const PathFor&) = delete;
  const std::string& Old() const { return old_; }

 private:
  std::string old_;
};

TEST(OfflineVoice, IsOfferedOnlyWhenTheSynthesiserIsAnExecutableOnPath) {
  testing_support::TempDir dir;
  const fs::path empty = dir.path() / "empty", stub = dir.path() / "stub", plain = dir.path() / "plain",
                 folder = dir.path() / "folder";
  for (const fs::path& p : {empty, stub, plain, folder}) fs::create_directory(p);
  WriteScript(stub / "espeak-ng", "#!/bin/sh\n");
  testing_support::WriteFile(plain / "espeak-ng", "not a program");  // not executable
  fs::create_directory(folder / "espeak-ng");

  const struct {
    std::string path;
    bool offered;
  } cases[] = {
      {empty.native(), false},
      {plain.native() + ":" + folder.native(), false},
      {empty.native() + "::" + stub.native(), true},
  };
  for (const auto& c : cases) {
    PathFor path(c.path);
    EXPECT_EQ(speech::OfflineVoiceInstalled(), c.offered) << c.path;
  }
  EXPECT_TRUE(speech::OfflineVoiceInstalled((stub / "espeak-ng").native()));
  EXPECT_FALSE(speech::OfflineVoiceInstalled((plain / "espeak-ng").native()));
}

// Lines as "espeak-ng --voices" prints them (1.51), cut down, with rows that
// must not be taken.
constexpr std::string_view kListing =
    "Pty Language       Age/Gender VoiceName          File                 Other Languages\n"
    " 5  de              --/M      German             gmw/de               \n"
    " 5  en-029          --/M      English_(Caribbean) gmw/en-029           (en 10)\n"
    " 2  en-gb           --/M      English_(Great_Britain) gmw/en               (en 2)\n"
    " 2  en-us           --/M      English_(America)  gmw/en-US            (en 3)\n"
    " 5  es              --/M      Spanish_(Spain)    roa/es               \n"
    " 5  es-419          --/M      Spanish_(Latin_America) roa/es-419           (es-mx 6)(es 6)\n"
    " 5  he              --/M      Hebrew             sem/he               \n"
    " 5  nb              --/M      Norwegian_Bokm\xc3\xa5l  gmq/nb               (no 5)\n"
    " 5  pt              --/M      Portuguese_(Portugal) roa/pt               (pt-pt 5)\n"
    " 5  pt-br           --/M      Portuguese_(Brazil) roa/pt-BR            (pt 6)\n"
    " 5  cmn             --/M      Chinese_(Mandarin,_latin_as_English) sit/cmn              (zh-cmn 5)(zh "
    "5)\n"
    " 5  yue             --/M      Chinese_(Cantonese) sit/yue              (zh-yue 5)(zh 8)\n"
    // An mbrola voice listed with the others: it needs a synthesiser that may be missing.
    " 1  af              --/M      afrikaans-mbrola-1 mb/mb-af1            \n"
    // One that only the mbrola listing names as such.
    " 1  sw              --/M      swahili-mbrola-1   mbrola/sw1           \n"
    // A file that would read as an option.
    " 1  fi              --/M      Finnish            -w/etc/passwd        \n"
    "\n"
    "5\n"
    "not a voice row at all\n"
    " x  it              --/M      Italian            roa/it";

constexpr std::string_view kMbrolaListing =
    "Pty Language       Age/Gender VoiceName          File                 Other Languages\n"
    " 7  af              --/M      afrikaans-mbrola-1 mb/mb-af1            \n"
    " 1  sw              --/M      swahili-mbrola-1   mbrola/sw1           \n";

TEST(OfflineVoice, ChoosesTheBestVoiceForTheLanguageElseEnglish) {
  const std::vector<std::string> mbrola = speech::VoiceFiles(kMbrolaListing);
  const std::vector<speech::SynthVoice> voices = speech::ParseVoiceList(kListing, mbrola);
  const struct {
    const wchar_t* language;
    const char* voice;
  } cases[] = {
      {L"de", "gmw/de"},        {L"en", "gmw/en"},  // the lowest priority of the voices that serve it
      {L"en-US", "gmw/en-US"},  {L"pt", "roa/pt"},       {L"pt-BR", "roa/pt-BR"}, {L"pt_br", "roa/pt-BR"},
      {L"es-MX", "roa/es-419"},                           // served through the further languages
      {L"de-AT", "gmw/de"},                               // no voice of its own: its main language's
      {L"zh", "sit/cmn"},       {L"zh-hans", "sit/cmn"},  // the contact language list's codes
      {L"zh-CN", "sit/cmn"},                              // and the translation services'
      {L"zh-TW", "sit/cmn"},    {L"zh-HK", "sit/yue"},   {L"iw", "sem/he"},       {L"no", "gmq/nb"},
      {L"af", "gmw/en"},                            // only an mbrola voice
      {L"sw", "gmw/en"},        {L"fi", "gmw/en"},  // only a voice whose file would be an option
      {L"it", "gmw/en"},                            // only a row that does not parse
      {L"xx", "gmw/en"},        {L"", "gmw/en"},         {L"\u00e9s", "gmw/en"},  {L"en us --help", "gmw/en"},
  };
  for (const auto& c : cases) EXPECT_EQ(speech::ChooseVoice(voices, c.language), c.voice) << c.language;

  // Without English either, the synthesiser's default voice speaks.
  EXPECT_EQ(speech::ChooseVoice(speech::ParseVoiceList(" 5  de  --/M  German  gmw/de\n"), L"fr"),
            std::nullopt);
  EXPECT_EQ(speech::ChooseVoice({}, L"en"), std::nullopt);
}

TEST(OfflineVoice, LanguageAndRateOfTheSpeech) {
  const struct {
    const wchar_t *contactCode, *profile, *spoken;
  } languages[] = {
      {L"fr", L"de", L"fr"},  // the per-contact code first
      {L"00", L"de", L"de"},  // "no translation" says nothing about the language
      {L"", L"de", L"de"},
      {L"", L"", L"en"},
  };
  for (const auto& c : languages)
    EXPECT_EQ(speech::SpokenLanguage(c.contactCode, c.profile), c.spoken) << c.contactCode << c.profile;

  const std::pair<int, int> rates[] = {{0, 80}, {3, 175}, {6, 320}, {7, 175}, {-1, 175}};
  for (const auto& [rate, wpm] : rates) EXPECT_EQ(speech::WordsPerMinute(rate), wpm) << rate;
  // Strictly faster from one rate to the next.
  for (int rate = 1; rate <= 6; ++rate)
    EXPECT_GT(speech::WordsPerMinute(rate), speech::WordsPerMinute(rate - 1));
}

// A recording player first on PATH: it keeps a copy of each file it is given.
class OfflineSpeechTest : public testing::Test {
 protected:
  void SetUp() override {
    bin_ = dir_.path() / "bin";
    record_ = dir_.path() / "record";
    fs::create_directory(bin_);
    fs::create_directory(record_);
    WriteScript(bin_ / "mplayer", "#!/bin/sh\nrec='" + record_.native() +
                                      "'\n"
                                      "for last in \"$@\"; do :; done\n"
                                      "n=$(ls \"$rec\" | grep -c '^played')\n"
                                      "echo \"$last\" > \"$rec/file$n\"\n"
                                      "cp \"$last\" \"$rec/played$n\"\n");
    path_.emplace(bin_.native() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : ""));
  }
  void TearDown() override { path_.reset(); }

  std::string Record(const std::string& name) { return testing_support::ReadFile(record_ / name); }

  testing_support::TempDir dir_;
  fs::path bin_, record_;
  std::optional<PathFor> path_;
};

TEST_F(OfflineSpeechTest, TheRealSynthesiserSpeaksTheTextFromItsInputInTheContactsVoice) {
  if (!speech::OfflineVoiceInstalled()) GTEST_SKIP() << "espeak-ng is not installed";
  // In front of the real synthesiser: records what each run was given.
  WriteScript(bin_ / "espeak-ng", "#!/bin/sh\nrec='" + record_.native() + "'\nPATH='" + path_->Old() +
                                      "'\n"
                                      "case \"$1\" in --voices*) exec espeak-ng \"$@\";; esac\n"
                                      "n=$(ls \"$rec\" | grep -c '^args')\n"
                                      "cat > \"$rec/stdin$n\"\n"
                                      "printf '%s\\n' \"$@\" > \"$rec/args$n\"\n"
                                      "exec espeak-ng \"$@\" < \"$rec/stdin$n\"\n");

  speech::SpeechFolder folder(dir_.path() / "TessavoVarenth");
  speech::AudioPlayer player(folder);
  player.Start();
  speech::OfflineVoice voice;
  const struct {
    std::wstring body;
    const wchar_t* language;
    int rate;
    std::string text, voice, wpm;
  } messages[] = {
      // Read as text, never as options.
      {L"-v xx --help \u00bfQu\u00e9 tal?", L"es", 0, "-v xx --help \xc2\xbfQu\xc3\xa9 tal?", "roa/es", "80"},
      {L"Guten Morgen", L"de-AT", 6, "Guten Morgen", "gmw/de", "320"},
      // The synthesiser's embedded commands (U+0001, digits, a letter) would
      // change volume and speed: control characters go, tab and line feed stay.
      {L"Laut\u000150A und\u0001"
       L"400S schnell\r\n\tdann\u007f\u0085",
       L"de", 3, "Laut50A und400S schnell\n\n\tdann", "gmw/de", "175"},
  };
  for (const auto& m : messages) ASSERT_TRUE(voice.Speak(m.body, m.language, m.rate, player, {}));
  ASSERT_TRUE(player.WaitUntilIdle(kLimit));

  for (std::size_t n = 0; n < std::size(messages); ++n) {
    const std::string i = std::to_string(n);
    SCOPED_TRACE(messages[n].text);
    EXPECT_EQ(Record("stdin" + i), messages[n].text);
    const std::vector<std::string> args = Lines(record_ / ("args" + i));
    ASSERT_EQ(args.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.end() - 1),
              (std::vector<std::string>{"--stdin", "-b", "1", "-s", messages[n].wpm, "-v", messages[n].voice,
                                        "-w"}));
    // The synthesiser wrote into the private folder, and that file was played.
    const fs::path written = args.back();
    EXPECT_EQ(written.parent_path(), folder.Path());
    EXPECT_EQ(written.extension(), ".wav");
    EXPECT_EQ(Record("file" + i), written.native() + "\n");
    const std::string audio = Record("played" + i);
    EXPECT_TRUE(audio.starts_with("RIFF") && audio.find("WAVE") == 8) << audio.substr(0, 12);
    EXPECT_GT(audio.size(), 10000u);
  }
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

TEST_F(OfflineSpeechTest, NothingIsPlayedWithoutTheSynthesiserOrWithNothingToSay) {
  speech::SpeechFolder folder(dir_.path() / "TessavoVarenth");
  speech::AudioPlayer player(folder);
  player.Start();
  {
    PathFor onlyThePlayer(bin_.native());
    EXPECT_FALSE(speech::OfflineVoice().Speak(L"Hello", L"en", 3, player, {}));
  }
  WriteScript(bin_ / "espeak-ng", "#!/bin/sh\nexit 0\n");
  speech::OfflineVoice voice;
  for (const wchar_t* nothing : {L"", L"  ", L" \r\n\t"})
    EXPECT_FALSE(voice.Speak(nothing, L"en", 3, player, {}));
  ASSERT_TRUE(player.WaitUntilIdle(kLimit));
  EXPECT_FALSE(fs::exists(record_ / "played0"));
}

// A synthesiser that never finishes: the Stop button and quitting end it and
// whatever waited behind it, and leave no file.
TEST_F(OfflineSpeechTest, StopAndQuitEndASynthesiserThatNeverFinishes) {
  WriteScript(bin_ / "espeak-ng", "#!/bin/sh\nrec='" + record_.native() +
                                      "'\n"
                                      "case \"$1\" in --voices*) exit 0;; esac\n"
                                      "text=$(cat)\n"
                                      "for last in \"$@\"; do :; done\n"
                                      // Builtins only from here: no helper of the script
                                      // is left half-ended when the group is.
                                      "case \"$text\" in *forever*) echo $$ > \"$rec/pid\"; "
                                      "exec sleep 600;; esac\n"
                                      "printf 'RIFF%s' \"$text\" > \"$last\"\n");
  for (const bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit" : "stop");
    fs::remove(record_ / "pid");
    speech::SpeechFolder folder(dir_.path() / "TessavoVarenth");
    speech::AudioPlayer player(folder);
    player.Start();
    speech::OfflineVoice voice;
    ASSERT_TRUE(voice.Speak(L"speak forever", L"en", 3, player, {}));
    ASSERT_TRUE(voice.Speak(L"queued behind it", L"en", 3, player, {}));
    // echo writes the line at once: the file is empty or whole.
    ASSERT_TRUE(Eventually([&] { return fs::exists(record_ / "pid") && Record("pid").ends_with('\n'); }));
    const pid_t pid = std::stoi(Record("pid"));
    if (quit) {
      player.Shutdown();
      EXPECT_FALSE(voice.Speak(L"too late", L"en", 3, player, {}));
    } else {
      player.StopActive();
      ASSERT_TRUE(player.WaitUntilIdle(kLimit));
    }
    // The synthesiser's group is gone, nothing was played, no file is left.
    errno = 0;
    EXPECT_EQ(::kill(-pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_FALSE(fs::exists(record_ / "played0"));
    EXPECT_TRUE(fs::is_empty(folder.Path()));
    if (!quit) {
      // The next message is spoken again.
      ASSERT_TRUE(voice.Speak(L"after the stop", L"en", 3, player, {}));
      ASSERT_TRUE(player.WaitUntilIdle(kLimit));
      EXPECT_EQ(Record("played0"), "RIFFafter the stop");
      fs::remove(record_ / "played0");
    }
  }
}

TEST_F(OfflineSpeechTest, AStopDuringTheVoiceListingQueuesNothing) {
  WriteScript(bin_ / "espeak-ng",
              "#!/bin/sh\ntouch '" + (record_ / "listing").native() + "'\nexec sleep 600\n");
  speech::SpeechFolder folder(dir_.path() / "TessavoVarenth");
  speech::AudioPlayer player(folder);
  std::stop_source quitting;
  std::thread stopper([&] {
    Eventually([&] { return fs::exists(record_ / "listing"); });
    quitting.request_stop();
  });
  EXPECT_FALSE(speech::OfflineVoice().Speak(L"Hello", L"en", 3, player, quitting.get_token()));
  stopper.join();
}

}  // namespace

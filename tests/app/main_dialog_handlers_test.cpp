// The main window without a client: start-up, each control's setting, bad
// settings, the quit sequence and the close box.

#include <pthread.h>

#include <algorithm>
#include <optional>

#include "../ui/window_test_support.h"
#include "app/tray_icon.h"
#include "app/window_events.h"
#include "dialog_fixture.h"
#include "net/proxy_values.h"
#include "net/update_check.h"
#include "notification_area.h"
#include "support/temp_dir.h"

namespace app_test {
namespace {

using settings::Settings;
using window_test::Click;
using window_test::Fire;

TEST_F(DialogTest, StartUpRunsInOrderWithTheEngineLast) {
  std::filesystem::create_directories(home.path() / "TessavoVarenth");
  testing_support::WriteFile(home.path() / "TessavoVarenth" / "old.mp3", "x");
  testing_support::WriteFile(home.path() / "TessavoVarenth" / "keep.txt", "x");
  TestDialog& dialog = Open();
  const std::vector<std::string> expected = {"layout", "folders", "settings", "controls",
                                             "lists",  "pickers", "engine"};
  EXPECT_EQ(dialog.StartupSteps(), expected);
  // Left-over speech files of an earlier run go; other files stay.
  EXPECT_FALSE(std::filesystem::exists(home.path() / "TessavoVarenth" / "old.mp3"));
  EXPECT_TRUE(std::filesystem::exists(home.path() / "TessavoVarenth" / "keep.txt"));
  // What the threads posted during construction waits for the event loop.
  EXPECT_EQ(dialog.StatusLine(), "Tessavo Varenth for Skype");
  EXPECT_TRUE(PumpUntil([&] { return dialog.StatusLine() == "Connecting to Skype..."; }));
}

// Each control sets its one setting from its state.
TEST_F(DialogTest, ControlsSetTheirSettings) {
  TestDialog& d = Open();
  struct Row {
    const char* name;
    std::function<void(bool)> act;  // puts the control into state on/off and fires it
    int Settings::*field;
    int whenOn, whenOff;
  };
  auto check = [&](wxCheckBox* box) {
    return [box](bool on) {
      box->SetValue(on);
      Fire(box, wxEVT_CHECKBOX);
    };
  };
  const Row rows[] = {
      {"Enable Translation", check(d.GetEnableTranslationCheck()), &Settings::EnableTranslation, 1, 0},
      {"Hide Original Messages", check(d.GetHideOriginalCheck()), &Settings::HideOriginalMessages, 1, 0},
      {"Show translation flags", check(d.GetShowFlagsCheck()), &Settings::ShowFlags, 1, 0},
      {"Show transliteration", check(d.GetShowTranslitCheck()), &Settings::ShowTranslit, 1, 0},
      {"Translate Incoming", check(d.GetTranslateIncomingCheck()), &Settings::TranslateIncoming, 1, 0},
      // Learning mode keeps translations out of the chat: the setting is the inverse.
      {"Learning mode", check(d.GetLearningModeCheck()), &Settings::TranslateInChat, 0, 1},
      {"Enable Robot", check(d.GetEnableRobotCheck()), &Settings::EnableRobot, 1, 0},
      {"Translate answer", check(d.GetRobotTranslateAnswerCheck()), &Settings::RobotTransAnswer, 1, 0},
      {"Delay answer", check(d.GetRobotDelayAnswerCheck()), &Settings::RobotDelayAnswer, 1, 0},
      {"Non-English robot", check(d.GetRobotNonEnglishCheck()), &Settings::RobotNonEnglishService, 1, 0},
      {"Manual update check", check(d.GetManualUpdateCheck()), &Settings::ManualUpdateCheck, 1, 0},
      {"Use a proxy server", check(d.GetUseProxyCheck()), &Settings::ProxyEnable, 1, 0},
      {"Skype integration mode",
       [&](bool on) {
         d.GetIntegrationModeCombo()->SetSelection(on ? 1 : 0);
         Fire(d.GetIntegrationModeCombo(), wxEVT_COMBOBOX);
       },
       &Settings::SkypeIntegration, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.act(true);
    EXPECT_EQ(d.CurrentSettings().*row.field, row.whenOn);
    row.act(false);
    EXPECT_EQ(d.CurrentSettings().*row.field, row.whenOff);
  }
  // Only the narrator, the speech rate and "Apply" write the file at once.
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

  // The check boxes that switch a group of controls.
  d.GetEnableTranslationCheck()->SetValue(false);
  Fire(d.GetEnableTranslationCheck(), wxEVT_CHECKBOX);
  EXPECT_FALSE(d.GetTranslatorPicker()->IsEnabled());
  EXPECT_FALSE(d.GetShowFlagsCheck()->IsEnabled());
  d.GetTranslateIncomingCheck()->SetValue(true);
  Fire(d.GetTranslateIncomingCheck(), wxEVT_CHECKBOX);
  EXPECT_TRUE(d.GetIncomingLanguagePicker()->IsEnabled());
  EXPECT_TRUE(d.GetLearningModeCheck()->IsEnabled());

  d.GetRobotIdText()->SetValue("bot42 \t ");
  EXPECT_EQ(d.CurrentSettings().RobotID, L"bot42");

  d.GetSpeechRateCombo()->SetSelection(5);
  Fire(d.GetSpeechRateCombo(), wxEVT_COMBOBOX);
  EXPECT_EQ(SavedSettings().SpeechRate, 5);

  // The narrators: "no narrator", then the 106 web voices (and the offline
  // voice where it is installed); the choice is stored at once.
  wxListBox* narrators = d.GetNarratorList();
  ASSERT_GE(narrators->GetCount(), 107u);
  EXPECT_EQ(narrators->GetString(23), "US English Female (default) [web based service]");
  EXPECT_EQ(narrators->GetString(106), "Welsh (Google) [web based service]");
  narrators->SetSelection(23);
  Fire(narrators, wxEVT_LISTBOX);
  EXPECT_EQ(SavedSettings().SpeechVoice, 23);

  // The translation service and its languages, from the lists beside the program.
  d.GetTranslatorPicker()->SetSelection(5);
  Fire(d.GetTranslatorPicker(), wxEVT_COMBOBOX);
  EXPECT_EQ(d.CurrentSettings().Translator, 5);
  ASSERT_GT(d.GetSourceLanguagePicker()->GetCount(), 1u);
  d.GetSourceLanguagePicker()->SetSelection(1);
  Fire(d.GetSourceLanguagePicker(), wxEVT_COMBOBOX);
  const std::wstring yandexFrom = d.CurrentSettings().YandexFromLang;
  EXPECT_FALSE(yandexFrom.empty());
  EXPECT_EQ(Settings().GoogleFromLang, d.CurrentSettings().GoogleFromLang);
  d.GetTranslatorPicker()->SetSelection(3);  // SysTran: language pairs only
  Fire(d.GetTranslatorPicker(), wxEVT_COMBOBOX);
  EXPECT_FALSE(d.GetTargetLanguagePicker()->IsShown());
}

// The offline voice follows the web voices only where its synthesiser is on
// PATH; a stored choice of it is kept where it is not, and speaks nothing.
TEST_F(DialogTest, TheOfflineVoiceIsListedOnlyWhereItIsInstalled) {
  const std::filesystem::path withSynthesiser = home.path() / "with", without = home.path() / "without";
  std::filesystem::create_directories(withSynthesiser);
  std::filesystem::create_directories(without);
  testing_support::WriteFile(withSynthesiser / "espeak-ng", "#!/bin/sh\n");
  std::filesystem::permissions(withSynthesiser / "espeak-ng", std::filesystem::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  for (const bool installed : {false, true}) {
    SCOPED_TRACE(installed ? "installed" : "not installed");
    ::setenv("PATH", (installed ? withSynthesiser : without).c_str(), 1);
    WriteSettings("SpeechVoice=107\n");
    TestDialog& d = Open();
    wxListBox* narrators = d.GetNarratorList();
    ASSERT_EQ(narrators->GetCount(), installed ? 108u : 107u);
    EXPECT_EQ(narrators->GetSelection(), installed ? 107 : 0);
    if (installed) {
      EXPECT_EQ(narrators->GetString(107), "Offline voice (espeak-ng)");
      narrators->SetSelection(1);
      Fire(narrators, wxEVT_LISTBOX);
      narrators->SetSelection(107);
      Fire(narrators, wxEVT_LISTBOX);
    }
    EXPECT_EQ(d.CurrentSettings().SpeechVoice, 107);
    CloseWindow();
    EXPECT_EQ(SavedSettings().SpeechVoice, 107);
  }
  ::setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(DialogTest, ResetDefaultsSwitchesEveryRobotOptionOff) {
  WriteSettings("RobotID=abc\nRobotDelayAnswer=1\nRobotTransAnswer=1\nRobotNonEnglishService=1\n");
  TestDialog& d = Open();
  EXPECT_TRUE(d.GetRobotDelayAnswerCheck()->IsChecked());
  Click(d.GetRobotResetDefaultsButton());
  const Settings s = d.CurrentSettings();
  EXPECT_EQ(s.RobotID, L"");
  // Not back to its initial default of 1.
  EXPECT_EQ(s.RobotDelayAnswer, 0);
  EXPECT_EQ(s.RobotTransAnswer, 0);
  EXPECT_EQ(s.RobotNonEnglishService, 0);
  EXPECT_FALSE(d.GetRobotDelayAnswerCheck()->IsChecked());
}

TEST_F(DialogTest, ProxyApplySavesOnlyWhenTheProxyIsOn) {
  WriteSettings("ProxyPort=1080\n");
  TestDialog& d = Open();
  EXPECT_FALSE(d.GetProxyAddressText()->IsEnabled());
  d.GetProxyAddressText()->ChangeValue("proxy.example  ");
  Click(d.GetProxyApplyButton());
  EXPECT_EQ(SavedSettings().ProxyAddress, L"");  // unchecked: nothing happens
  EXPECT_EQ(d.CurrentSettings().ProxyAddress, L"");

  d.GetUseProxyCheck()->SetValue(true);
  Fire(d.GetUseProxyCheck(), wxEVT_CHECKBOX);
  EXPECT_TRUE(d.GetProxyAddressText()->IsEnabled());
  d.GetProxyTypeCombo()->SetSelection(2);
  d.GetProxyPortText()->ChangeValue("abc");
  d.GetProxyUserText()->ChangeValue("user");
  Click(d.GetProxyApplyButton());
  const Settings saved = SavedSettings();
  EXPECT_EQ(saved.ProxyEnable, 1);
  EXPECT_EQ(saved.ProxyAddress, L"proxy.example");
  EXPECT_EQ(saved.ProxyPort, 1080);  // not a number: the old port stays
  EXPECT_EQ(saved.ProxyType, 2);
  EXPECT_EQ(saved.ProxyUsername, L"user");
  d.GetProxyPortText()->ChangeValue("3128");
  Click(d.GetProxyApplyButton());
  EXPECT_EQ(SavedSettings().ProxyPort, 3128);
}

// The check box and "Apply" reach every long-lived web client at once, the
// authorization line included.
TEST_F(DialogTest, ProxyChoicesTakeEffectForEveryWebClientAtOnce) {
  WriteSettings("ProxyEnable=1\nProxyAddress=127.0.0.1\nProxyPort=3128\nProxyType=0\nProxyUsername=user\n");
  TestDialog& d = Open();
  net::ServiceClients* clients = d.Engine().WebClients();
  ASSERT_NE(clients, nullptr);
  struct State {
    bool enabled;
    std::string host, user, line;
    int type;
    bool operator==(const State&) const = default;
  };
  // What every client holds, when they all agree.
  auto every = [&]() -> std::optional<State> {
    std::optional<State> seen;
    bool same = true;
    clients->ForEach([&](net::WebClient& c) {
      const State state{c.proxyEnabled(), c.proxyHost(), c.proxyUser(), c.ProxyAuthorizationLine(),
                        c.proxyType()};
      if (seen && !(*seen == state)) same = false;
      seen = state;
    });
    return same ? seen : std::nullopt;
  };
  const std::string userLine = net::AuthorizationLineFor("user", "");
  EXPECT_EQ(every(), (State{true, "127.0.0.1", "user", userLine, 0}));

  // Unchecked: direct from the next request on.
  d.GetUseProxyCheck()->SetValue(false);
  Fire(d.GetUseProxyCheck(), wxEVT_CHECKBOX);
  ASSERT_TRUE(every());
  EXPECT_FALSE(every()->enabled);
  EXPECT_EQ(every()->line, "");

  // "Apply" while unchecked still does nothing; checking again brings back the
  // stored values, not the unsaved fields.
  d.GetProxyUserText()->ChangeValue("someone");
  Click(d.GetProxyApplyButton());
  EXPECT_FALSE(every()->enabled);
  d.GetUseProxyCheck()->SetValue(true);
  Fire(d.GetUseProxyCheck(), wxEVT_CHECKBOX);
  EXPECT_EQ(every(), (State{true, "127.0.0.1", "user", userLine, 0}));

  // "Apply" with an empty user name leaves no authorization line behind.
  d.GetProxyUserText()->ChangeValue("");
  Click(d.GetProxyApplyButton());
  EXPECT_EQ(every(), (State{true, "127.0.0.1", "", "", 0}));

  // A SOCKS5 proxy gets the user name in its handshake, never in a header line.
  d.GetProxyTypeCombo()->SetSelection(1);
  d.GetProxyUserText()->ChangeValue("bob");
  d.GetProxyAddressText()->ChangeValue("127.0.0.2");
  Click(d.GetProxyApplyButton());
  EXPECT_EQ(every(), (State{true, "127.0.0.2", "bob", "", 1}));
}

TEST_F(DialogTest, OutOfRangeSettingsStartWithSaneChoices) {
  WriteSettings("SkypeIntegration=7\nProxyType=-1\nSpeechVoice=500\nTranslator=99\nSpeechRate=40\n");
  TestDialog& d = Open();  // a toolkit assertion on a bad selection fails the test
  EXPECT_EQ(d.GetIntegrationModeCombo()->GetSelection(), 1);
  EXPECT_EQ(d.GetProxyTypeCombo()->GetSelection(), 0);
  EXPECT_EQ(d.GetNarratorList()->GetSelection(), 0);
  EXPECT_EQ(d.GetTranslatorPicker()->GetSelection(), 0);
  EXPECT_GT(d.GetSourceLanguagePicker()->GetCount(), 0u);
  const Settings s = d.CurrentSettings();
  EXPECT_EQ(s.SkypeIntegration, 1);
  EXPECT_EQ(s.ProxyType, 0);
  EXPECT_EQ(s.Translator, 0);
}

// The interface language is kept as the list names it; a name without a file
// means the automatic choice.
TEST_F(DialogTest, InterfaceLanguageIsStoredAsTheListNamesIt) {
  const struct {
    const char* stored;
    const wchar_t* kept;
  } cases[] = {
      {"ENGLISH", L"English"}, {"german", L"German"},           {"Klingon", L"AUTO DETECT"},
      {"", L"AUTO DETECT"},    {"auto detect", L"AUTO DETECT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteSettings(std::string("MenuLanguage=") + c.stored + "\n");
    TestDialog& d = Open();
    EXPECT_EQ(d.CurrentSettings().MenuLanguage, c.kept);
    d.Quit();
    EXPECT_EQ(SavedSettings().MenuLanguage, c.kept);
    CloseWindow();
  }
}

// The system may refuse a thread (too many processes, no memory): the window
// says so and goes on working.
TEST_F(DialogTest, AThreadThatCannotBeCreatedIsReportedAndTheProgramRunsOn) {
  pthread_attr_t saved;
  ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
  pthread_attr_t huge;
  pthread_attr_init(&huge);
  // No system maps a stack this size, so every new thread fails.
  ASSERT_EQ(pthread_attr_setstacksize(&huge, std::size_t{1} << 60), 0);
  ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
  TestDialog* d = nullptr;
  EXPECT_NO_THROW(d = &Open());
  pthread_setattr_default_np(&saved);
  pthread_attr_destroy(&huge);
  pthread_attr_destroy(&saved);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return d->StatusLine() == "Can't create the thread!"; }));
  d->GetShowTranslitCheck()->SetValue(true);
  Fire(d->GetShowTranslitCheck(), wxEVT_CHECKBOX);
  d->Quit();
  EXPECT_EQ(SavedSettings().ShowTranslit, 1);
}

TEST_F(DialogTest, RunAtStartupWritesAndRemovesTheSessionEntry) {
  const std::filesystem::path config = home.path() / "conf";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  struct Unset {
    ~Unset() { ::unsetenv("XDG_CONFIG_HOME"); }
  } unset;
  const std::filesystem::path entry = config / "autostart" / "tessavo-varenth.desktop";
  {
    TestDialog& d = Open();
    wxCheckBox* box = d.GetRunAtStartupCheck();
    EXPECT_TRUE(box->IsEnabled());
    EXPECT_FALSE(box->IsChecked());
    box->SetValue(true);
    Fire(box, wxEVT_CHECKBOX);
    EXPECT_TRUE(std::filesystem::is_regular_file(entry));
    CloseWindow();
  }
  {
    // The next start shows the entry is there; unchecking removes it.
    TestDialog& d = Open();
    wxCheckBox* box = d.GetRunAtStartupCheck();
    EXPECT_TRUE(box->IsChecked());
    box->SetValue(false);
    Fire(box, wxEVT_CHECKBOX);
    EXPECT_FALSE(std::filesystem::exists(entry));
    CloseWindow();
  }
  {
    // A file where the configuration folder should be: the box goes back and
    // the status line says why.
    std::filesystem::remove_all(config);
    testing_support::WriteFile(config, "not a folder");
    TestDialog& d = Open();
    wxCheckBox* box = d.GetRunAtStartupCheck();
    box->SetValue(true);
    Fire(box, wxEVT_CHECKBOX);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_TRUE(PumpUntil([&] { return d.StatusLine().Contains("conf/autostart"); })) << d.StatusLine();
  }
}

TEST_F(DialogTest, RemoveWithNothingSelectedSaysSoAndChangesNothing) {
  WriteSettings("RobotUserList=bob,alice\nTranslateOnlyList=alice|de\n");
  TestDialog& d = Open();
  Click(d.GetRobotRemoveButton());
  Click(d.GetContactRemoveButton());
  const std::string loc49 = wxString(d.InterfaceTexts().Text(settings::text::kSelectItemFirst)).utf8_string();
  EXPECT_NE(loc49, "MISSING TRANSLATION");
  EXPECT_EQ(d.messages, std::vector<std::string>(2, loc49));
  EXPECT_EQ(d.CurrentSettings().RobotUserList, L"bob,alice");
  EXPECT_EQ(d.CurrentSettings().TranslateOnlyList, L"alice|de");
}

TEST_F(DialogTest, QuitAsksAndSavesTheStateOfThatMoment) {
  TestDialog& d = Open();
  d.GetShowTranslitCheck()->SetValue(true);
  Fire(d.GetShowTranslitCheck(), wxEVT_CHECKBOX);

  d.answerQuit = false;
  Click(d.GetQuitButton());
  EXPECT_FALSE(d.Quitting());
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

  d.answerQuit = true;
  d.GetRobotIdText()->SetValue("last-moment");
  Click(d.GetQuitButton());
  EXPECT_TRUE(d.Quitting());
  EXPECT_EQ(d.StatusLine(), "Bye!");
  const Settings saved = SavedSettings();
  EXPECT_EQ(saved.ShowTranslit, 1);
  EXPECT_EQ(saved.RobotID, L"last-moment");
  // The window, and the front-end the engine reported to, have gone.
  wxWeakRef<MainDialog> window(&d);
  CloseWindow();
  EXPECT_EQ(window.get(), nullptr);
}

TEST_F(DialogTest, CloseBoxWithoutANotificationAreaKeepsTheWindowWithinReach) {
  withTrayIcon = true;  // installed, but no panel shows it
  TestDialog& d = Open();
  d.Show();
  EXPECT_FALSE(d.Close());   // vetoed
  EXPECT_TRUE(d.IsShown());  // minimised (by the window manager), not hidden
  EXPECT_FALSE(d.Quitting());
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));  // closing saves nothing
}

TEST_F(DialogTest, CloseBoxHidesToTheNotificationAreaWhichBringsTheWindowBack) {
  const NotificationArea panel;
  withTrayIcon = true;
  TestDialog& d = Open();
  d.Show();
  EXPECT_FALSE(d.Close());
  EXPECT_FALSE(d.IsShown());
  EXPECT_FALSE(d.Quitting());
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

  MyTaskBarIcon tray(d, wxIcon());
  tray.ShowWindow();
  EXPECT_TRUE(d.IsShown());
  // "Quit" in its menu asks, like the button.
  d.answerQuit = true;
  tray.QuitFromMenu();
  EXPECT_TRUE(PumpUntil([&] { return d.Quitting(); }));
  EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
}

// Messages keep coming for as long as the program runs; the log pane keeps the
// newest of them and nothing of the rest.
TEST_F(DialogTest, LogPaneKeepsOnlyItsNewestEntries) {
  MainDialogOptions options;
  options.logPaneEntries = 24;
  TestDialog& d = Open(std::move(options));
  ASSERT_TRUE(PumpUntil([&] { return d.StatusLine() == "Connecting to Skype..."; }));
  const int total = 24 * 3 + 5;
  for (int i = 0; i < total; ++i) {
    if (i % 2 == 0)
      d.Gate().LogLine(L"line " + std::to_wstring(i));
    else
      d.Gate().ChatLog({L"Alice #" + std::to_wstring(i), L"message\nsecond line", true});
  }
  const std::string last = "line " + std::to_string(total - 1);
  ASSERT_TRUE(PumpUntil([&] { return d.LogText().Contains(last); }));

  EXPECT_LE(d.LogPane().EntryCount(), 24u);
  EXPECT_GE(d.LogPane().EntryCount(), 24u - 24u / 4);
  // What is left is the newest entries, whole, oldest first.
  const std::vector<std::string> lines = window_test::Lines(d.LogText());
  ASSERT_FALSE(lines.empty());
  const std::string& first = lines.front();
  const bool whole = first.rfind("line ", 0) == 0 || first.rfind("Alice #", 0) == 0;
  ASSERT_TRUE(whole) << first;  // not the tail of a chat entry
  EXPECT_EQ(std::stoi(first.substr(first.find_last_of(" #") + 1)),
            total - static_cast<int>(d.LogPane().EntryCount()));
  // A read-only log keeps no undo history (a copy of every entry).
  EXPECT_EQ(d.GetStatusDashboard()->GetCommandProcessor()->GetCommands().GetCount(), 0u);
}

// (That "Check for update" and "Broadcast" only post to the work thread, which
// never blocks and queues a repeated request once, is the work thread's test.)
TEST_F(DialogTest, HomepageOpensTheDownloadPage) {
  TestDialog& d = Open();
  Click(d.GetHomepageButton());
  EXPECT_EQ(d.pagesOpened, std::vector<std::string>{net::DownloadPageUrl()});
}

}  // namespace
}  // namespace app_test

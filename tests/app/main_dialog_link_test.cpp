// The main window attached to the stand-in Skype client: the contact pickers
// after a refresh, the contact lists' handlers, sending to a contact, and the
// jobs made from chat messages.

#include <algorithm>
#include <atomic>
#include <mutex>

#include "../ui/window_test_support.h"
#include "dialog_fixture.h"
#include "speech/voices.h"
#include "support/standin_skype.h"
#include "translate/contact_languages.h"

namespace app_test {
namespace {

using window_test::Click;

std::vector<std::string> Items(wxItemContainer* control) {
  std::vector<std::string> items;
  for (unsigned i = 0; i < control->GetCount(); ++i) items.push_back(control->GetString(i).utf8_string());
  return items;
}

std::vector<std::string> Rows(wxListCtrl* list) {
  std::vector<std::string> rows;
  for (long i = 0; i < list->GetItemCount(); ++i)
    rows.push_back((list->GetItemText(i, 0) + "=" + list->GetItemText(i, 1)).utf8_string());
  std::sort(rows.begin(), rows.end());  // the list control keeps its own order
  return rows;
}

class LinkedDialogTest : public DialogTest {
 protected:
  LinkedDialogTest() {
    const std::string source = std::getenv("TESSAVO_SOURCE_DIR") ? std::getenv("TESSAVO_SOURCE_DIR") : ".";
    skype = std::make_unique<StandInSkype>(source + "/sim/skype/demo_scenario.json", home.path());
  }
  ~LinkedDialogTest() override { CloseWindow(); }

  // Opens the window and waits for the contact pickers of the first refresh.
  TestDialog& OpenAttached(MainDialogOptions options = {}) {
    EXPECT_TRUE(skype->Ready());
    TestDialog& d = Open(std::move(options));
    EXPECT_TRUE(PumpUntil([&] { return d.LogText().Contains("Connected to Skype!"); }));
    return d;
  }

  std::unique_ptr<StandInSkype> skype;
};

TEST_F(LinkedDialogTest, RefreshFillsEveryContactAndGroupPicker) {
  // Lists naming a contact the client does not report keep it in the settings only.
  WriteSettings("RobotUserList=ghost,dora\nTranslateOnlyList=erik.sand,ghost|fr,alice|de\n");
  TestDialog& d = OpenAttached();
  // Sorted pickers; a contact without a full name is listed under its Skype name.
  const std::vector<std::string> contacts = {"Alice Moreno", "Bruno Azevedo", "Chen Wei", "Dora Hartmann",
                                             "erik.sand"};
  for (wxComboBox* picker : {d.GetGreetingContactCombo(), d.GetFunArtContactCombo(), d.GetRobotContactCombo(),
                             d.GetContactFilterCombo()}) {
    EXPECT_EQ(Items(picker), contacts);
    EXPECT_NE(picker->GetSelection(), wxNOT_FOUND);
  }
  EXPECT_EQ(Items(d.GetRobotUserList()), std::vector<std::string>{"Dora Hartmann"});
  EXPECT_EQ(Rows(d.GetContactLanguageList()),
            (std::vector<std::string>{"Alice Moreno=German", "erik.sand=DISABLED"}));
  EXPECT_EQ(d.StatusLine(), "Connected to Skype!");
  EXPECT_EQ(d.CurrentSettings().RobotUserList, L"ghost,dora");

  // The first rebuild already shows each group with its member count.
  const std::vector<std::string> groups = {"All my friends ( 5 )", "Travel buddies ( 3 )"};
  EXPECT_EQ(Items(d.GetMassMessageGroupCombo()), groups);
  EXPECT_EQ(d.GroupPickerIndexes().size(), 2u);
}

TEST_F(LinkedDialogTest, ContactListsAddRemoveAndEdit) {
  WriteSettings("TranslateOnlyList=alice|de\n");
  TestDialog& d = OpenAttached();
  auto choose = [](wxComboBox* picker, const char* label) { picker->SetStringSelection(label); };

  // Contacts Filter: adding stores the contact at once (else it would be lost at quit).
  choose(d.GetContactFilterCombo(), "Dora Hartmann");
  Click(d.GetContactAddButton());
  EXPECT_EQ(d.CurrentSettings().TranslateOnlyList, L"dora|00,alice|de");
  choose(d.GetContactFilterCombo(), "Alice Moreno");
  Click(d.GetContactAddButton());  // already listed: nothing changes
  EXPECT_EQ(d.GetContactLanguageList()->GetItemCount(), 2);
  EXPECT_EQ(d.CurrentSettings().TranslateOnlyList, L"dora|00,alice|de");

  // Editing the selected row (Dora's, just added) with the language dialog.
  d.chosenLanguage = 27;  // "German"
  ASSERT_EQ(translate::ContactLanguages()[27].code, L"de");
  wxCommandEvent none;
  d.OnContactDoubleClick(none);
  EXPECT_EQ(d.CurrentSettings().TranslateOnlyList, L"dora|de,alice|de");
  EXPECT_EQ(Rows(d.GetContactLanguageList()),
            (std::vector<std::string>{"Alice Moreno=German", "Dora Hartmann=German"}));
  d.chosenLanguage = -1;  // closed without "Apply": nothing changes
  d.OnContactDoubleClick(none);
  EXPECT_EQ(d.CurrentSettings().TranslateOnlyList, L"dora|de,alice|de");

  Click(d.GetContactRemoveButton());  // the selected row: Dora
  EXPECT_EQ(d.CurrentSettings().TranslateOnlyList, L"alice|de");
  Click(d.GetContactAddAllButton());
  EXPECT_EQ(d.GetContactLanguageList()->GetItemCount(), 5);
  EXPECT_EQ(d.ContactLanguages().size(), 5u);
  EXPECT_EQ(*d.ContactLanguages().Find(L"alice"), L"de");
  Click(d.GetContactRemoveAllButton());
  EXPECT_EQ(d.CurrentSettings().TranslateOnlyList, L"");

  // Robot users.
  choose(d.GetRobotContactCombo(), "erik.sand");
  Click(d.GetRobotAddButton());
  Click(d.GetRobotAddButton());
  EXPECT_EQ(d.CurrentSettings().RobotUserList, L"erik.sand");
  Click(d.GetRobotAddAllButton());
  EXPECT_EQ(d.GetRobotUserList()->GetCount(), 5u);
  d.GetRobotUserList()->SetStringSelection("erik.sand");
  Click(d.GetRobotRemoveButton());
  EXPECT_FALSE(d.RobotUsers().Contains(L"erik.sand"));
  EXPECT_EQ(d.RobotUsers().size(), 4u);
  Click(d.GetRobotRemoveAllButton());
  EXPECT_EQ(d.CurrentSettings().RobotUserList, L"");
  EXPECT_TRUE(d.messages.empty());

  // All of it reaches the file at quit.
  Click(d.GetContactAddButton());  // "Contact:" still shows Alice
  d.Quit();
  EXPECT_EQ(SavedSettings().TranslateOnlyList, L"alice|00");
}

// The dialog runs its own event loop; a refresh that arrives meanwhile rebuilds
// the list, and a contact gone from it moves the edited row.
TEST_F(LinkedDialogTest, LanguageChosenDuringARefreshGoesToTheContactsRow) {
  WriteSettings("TranslateOnlyList=alice|es,dora|00\n");
  TestDialog& d = OpenAttached();
  wxListCtrl* list = d.GetContactLanguageList();
  ASSERT_EQ(Rows(list), (std::vector<std::string>{"Alice Moreno=Spanish", "Dora Hartmann=DISABLED"}));
  ASSERT_EQ(list->GetItemText(1), "Dora Hartmann");
  list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  d.whileChoosing = [&] {
    // Alice is no longer a friend.
    skype::ContactBook& book = d.Network().Link().Contacts();
    const std::vector<skype::Contact> before = book.Contacts();
    std::vector<std::wstring> friends;
    for (const skype::Contact& contact : before)
      if (contact.handle != L"alice") friends.push_back(contact.handle);
    book.BeginRefresh();
    book.SetFriends(friends);
    for (const skype::Contact& contact : before) book.SetFullName(contact.handle, contact.fullName);
    wxCommandEvent refreshed;
    d.OnContactsChanged(refreshed);
    ASSERT_EQ(Rows(list), std::vector<std::string>{"Dora Hartmann=DISABLED"});
  };
  d.chosenLanguage = 27;  // "German"
  wxCommandEvent none;
  d.OnContactDoubleClick(none);
  EXPECT_EQ(Rows(list), std::vector<std::string>{"Dora Hartmann=German"});
  EXPECT_EQ(*d.ContactLanguages().Find(L"dora"), L"de");
  EXPECT_EQ(*d.ContactLanguages().Find(L"alice"), L"es");
}

TEST_F(LinkedDialogTest, SendingToAContactOpensADialogChatWithCrLfLines) {
  TestDialog& d = OpenAttached();
  d.GetGreetingContactCombo()->SetStringSelection("Bruno Azevedo");
  d.GetGreetingMessageText()->SetValue("Happy birthday,\nBruno!  \n");
  Click(d.GetSendGreetingButton());
  std::string messages;
  EXPECT_TRUE(PumpUntil([&] {
    messages = skype->Command("messages");
    return messages.find("Bruno!") != std::string::npos;
  }));
  EXPECT_NE(messages.find(R"(Happy birthday,\r\nBruno!")"), std::string::npos) << messages;
  EXPECT_NE(messages.find("bruno"), std::string::npos);
  // The text was recorded as our own once, and its echo has taken it away.
  EXPECT_TRUE(PumpUntil([&] { return d.Network().Link().Chat().OwnTexts().Entries().empty(); }));
}

// Records the jobs the processor runs; the first job waits for the test.
struct JobRecorder {
  std::mutex mutex;
  std::vector<std::string> runs;  // "<queue>:<body>"
  std::function<bool()> release;

  engine::Engine::Consumers Consumers() {
    engine::Engine::Consumers consumers;
    for (int q = 0; q < engine::kJobQueueCount; ++q)
      consumers[static_cast<std::size_t>(q)] = [this, q](engine::MessageJob&& job, std::stop_token) {
        if (job.body == L"gate")
          while (!release()) wxMilliSleep(5);
        std::lock_guard lock(mutex);
        runs.push_back(std::to_string(q) + ":" + wxString(job.body).utf8_string());
      };
    return consumers;
  }
  std::vector<std::string> Runs() {
    std::lock_guard lock(mutex);
    return runs;
  }
};

TEST_F(LinkedDialogTest, ChatMessagesBecomeJobsInQueueOrder) {
  WriteSettings("EnableTranslation=1\nTranslateIncoming=1\nEnableRobot=1\nSpeechVoice=3\n");
  JobRecorder recorder;
  std::atomic<bool> open{false};
  recorder.release = [&] { return open.load(); };
  MainDialogOptions options;
  options.engine.consumers = recorder.Consumers();
  TestDialog& d = OpenAttached(std::move(options));
  engine::JobProcessor& jobs = d.Engine().Jobs();

  skype->Command("deliver alice gate");
  ASSERT_TRUE(PumpUntil([&] { return jobs.Pending(engine::JobQueue::Speech) == 1; }));
  for (const char* text : {"m1", "m2", "m3"}) skype->Command(std::string("deliver dora ") + text);
  skype->Command("type bruno o1");
  skype->Command("deliver --age 600 alice stale");  // too old to act on, whatever the wall clock does
  ASSERT_TRUE(PumpUntil([&] {
    return jobs.Pending(engine::JobQueue::Speech) == 4 &&
           jobs.Pending(engine::JobQueue::OutgoingTranslation) == 1 && d.LogText().Contains("o1");
  }));
  open = true;
  ASSERT_TRUE(PumpUntil([&] { return recorder.Runs().size() == 13; }));
  // The user's message waits only for the job in progress.
  const std::vector<std::string> expected = {"0:gate", "3:o1", "1:gate", "2:gate", "0:m1", "1:m1", "2:m1",
                                             "0:m2",   "1:m2", "2:m2",   "0:m3",   "1:m3", "2:m3"};
  EXPECT_EQ(recorder.Runs(), expected);
  // Each message also went to the log pane under its author's name; the stale one did not.
  EXPECT_TRUE(d.LogText().Contains("Dora Hartmann\nm1"));
  EXPECT_FALSE(d.LogText().Contains("stale"));
}

TEST_F(LinkedDialogTest, JobsStillQueuedAtQuitAreNotRun) {
  WriteSettings("TranslateIncoming=1\nEnableRobot=1\nSpeechVoice=0\n");
  JobRecorder recorder;
  MainDialogOptions options;
  options.engine.consumers = recorder.Consumers();
  TestDialog* d = nullptr;
  recorder.release = [&] { return d->Quitting(); };
  d = &OpenAttached(std::move(options));
  engine::JobProcessor& jobs = d->Engine().Jobs();
  skype->Command("deliver alice gate");
  skype->Command("deliver alice later");
  // Both messages queued, and the gate taken from queue 0: it is running.
  ASSERT_TRUE(PumpUntil([&] {
    return jobs.Pending(engine::JobQueue::IncomingTranslation) == 1 &&
           jobs.Pending(engine::JobQueue::Robot) == 2;
  }));
  d->Quit();  // the running job ends; the others never start
  EXPECT_EQ(recorder.Runs(), std::vector<std::string>{"0:gate"});
}

// Speech with the offline voice, made by a stand-in synthesiser whose first
// voice listing waits for the test, and played by a recording player; both
// come first on PATH. "Stop Active Speech" and "No narrator" silence every
// message that arrived before them: the one being made or played, and those
// still waiting in the job queue.
TEST_F(LinkedDialogTest, AfterStopOrSpeechOffNothingOfTheEarlierMessagesIsHeard) {
  const std::filesystem::path bin = home.path() / "bin", record = home.path() / "record";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(record);
  auto script = [&](const char* name, const std::string& body) {
    testing_support::WriteFile(bin / name, "#!/bin/sh\nrec='" + record.native() + "'\n" + body);
    std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
  };
  script("espeak-ng",
         "case \"$1\" in --voices*)\n"
         "  touch \"$rec/listing\"; n=0\n"
         "  while [ ! -e \"$rec/go\" ] && [ $n -lt 6000 ]; do sleep 0.01; n=$((n+1)); done\n"
         "  exit 0;; esac\n"
         "for last in \"$@\"; do :; done\n"
         "cat > \"$last\"\n");  // the "audio" is the text itself
  script("mplayer",
         "for last in \"$@\"; do :; done\n"
         "echo \"$(cat \"$last\")\" >> \"$rec/played\"\n"
         "case \"$(cat \"$last\")\" in SLEEP*) touch \"$rec/sleeping\"; sleep 600;; esac\n");
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.native() + ":" + oldPath).c_str(), 1);
  struct RestorePath {
    std::string path;
    ~RestorePath() { ::setenv("PATH", path.c_str(), 1); }
  } restore{oldPath};
  auto played = [&] {
    return std::filesystem::exists(record / "played") ? testing_support::ReadFile(record / "played")
                                                      : std::string();
  };
  constexpr auto kLimit = std::chrono::seconds(60);

  WriteSettings("SpeechVoice=" + std::to_string(speech::kOfflineVoice) + "\n");
  TestDialog& d = OpenAttached();
  engine::JobProcessor& jobs = d.Engine().Jobs();

  // The first speech job holds the job processor in the voice listing while
  // the second waits in the queue; the Stop button is pressed meanwhile.
  skype->Command("deliver alice one");
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(record / "listing"); }, kLimit));
  skype->Command("deliver alice two");
  ASSERT_TRUE(PumpUntil([&] { return jobs.Pending(engine::JobQueue::Speech) == 1; }, kLimit));
  Click(d.GetStopSpeechButton());
  testing_support::WriteFile(record / "go", "");
  skype->Command("deliver alice three");
  ASSERT_TRUE(PumpUntil([&] { return played().find("three") != std::string::npos; }, kLimit))
      << "played: " << played();
  EXPECT_EQ(played(), "three\n");

  // Speech switched off while a message is read aloud and another waits;
  // switched on again, only what arrives afterwards is heard.
  skype->Command("deliver alice SLEEP four");
  ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(record / "sleeping"); }, kLimit));
  skype->Command("deliver alice five");
  ASSERT_TRUE(PumpUntil([&] { return d.LogText().Contains("five"); }, kLimit));
  wxListBox* narrators = d.GetNarratorList();
  ASSERT_EQ(narrators->GetCount(), static_cast<unsigned>(speech::kOfflineVoice) + 1);
  narrators->SetSelection(0);
  window_test::Fire(narrators, wxEVT_LISTBOX);
  narrators->SetSelection(speech::kOfflineVoice);
  window_test::Fire(narrators, wxEVT_LISTBOX);
  skype->Command("deliver alice six");
  ASSERT_TRUE(PumpUntil([&] { return played().find("six") != std::string::npos; }, kLimit))
      << "played: " << played();
  EXPECT_EQ(played(), "three\nSLEEP four\nsix\n");
}

// No client needed: a run that leaves without destructors (its display gone,
// a worker that ignored its stop) still removes the private speech folder it
// had to make, because stopping the workers removes it.
TEST_F(DialogTest, StoppingTheWorkersRemovesThePrivateSpeechFolder) {
  namespace fs = std::filesystem;
  const fs::path tmp = home.path() / "tmp", elsewhere = home.path() / "elsewhere";
  fs::create_directories(tmp);
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, tmp / "TessavoVarenth");  // not ours to use
  ::setenv("TMPDIR", tmp.c_str(), 1);
  auto privateFolders = [&] {
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(tmp))
      if (entry.path().filename().native().starts_with("TessavoVarenth-")) ++count;
    return count;
  };
  TestDialog& d = Open();
  EXPECT_EQ(privateFolders(), 1);
  EXPECT_TRUE(d.Engine().Close(engine::Engine::Clock::now() + std::chrono::seconds(30)));
  EXPECT_EQ(privateFolders(), 0);
  EXPECT_TRUE(fs::is_symlink(tmp / "TessavoVarenth"));
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

}  // namespace
}  // namespace app_test

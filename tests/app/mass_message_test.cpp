// The "Mass message" page attached to the stand-in Skype client: a broadcast
// to a group opens a dialog chat with each member and writes the personalised
// text into it, without bringing the chats to the front; the program's own
// texts are not taken for messages to translate.

#include <wx/msgdlg.h>
#include <wx/timer.h>
// Needs wx/msgdlg.h first.
#include <wx/generic/msgdlgg.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "../ui/window_test_support.h"
#include "dialog_fixture.h"
#include "support/standin_skype.h"

namespace app_test {
namespace {

using window_test::Click;

// The outgoing-translation jobs the program makes, by body.
struct OutgoingJobs {
  std::mutex mutex;  // guards bodies
  std::vector<std::string> bodies;

  engine::Engine::Consumers Consumers() {
    engine::Engine::Consumers consumers;
    for (auto& consumer : consumers) consumer = [](engine::MessageJob&&, std::stop_token) {};
    consumers[static_cast<std::size_t>(engine::JobQueue::OutgoingTranslation)] =
        [this](engine::MessageJob&& job, std::stop_token) {
          std::lock_guard lock(mutex);
          bodies.push_back(wxString(job.body).utf8_string());
        };
    return consumers;
  }
  std::vector<std::string> Bodies() {
    std::lock_guard lock(mutex);
    return bodies;
  }
};

// Answers the next message box with OK from inside its modal run and notes
// its caption and text.
class BoxAnswerer : public wxTimer {
 public:
  BoxAnswerer() {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows)
        if (auto* box = dynamic_cast<wxGenericMessageDialog*>(window); box != nullptr && box->IsModal()) {
          Stop();
          shown.push_back(box->GetTitle().utf8_string() + ": " + box->GetMessage().utf8_string());
          box->EndModal(wxID_OK);
          return;
        }
    });
    Start(20);
  }
  std::vector<std::string> shown;
};

class MassMessageTest : public DialogTest {
 protected:
  MassMessageTest() {
    const std::string source = std::getenv("TESSAVO_SOURCE_DIR") ? std::getenv("TESSAVO_SOURCE_DIR") : ".";
    skype = std::make_unique<StandInSkype>(source + "/sim/skype/demo_scenario.json", home.path());
  }
  ~MassMessageTest() override { CloseWindow(); }

  TestDialog& OpenAttached(MainDialogOptions options = {}) {
    EXPECT_TRUE(skype->Ready());
    TestDialog& d = Open(std::move(options));
    EXPECT_TRUE(PumpUntil([&] { return d.LogText().Contains("Connected to Skype!"); }));
    return d;
  }

  // The stand-in's transcript of what it received, one JSON object a line
  // (texts JSON-escaped: a CR LF reads \r\n).
  std::vector<std::string> Received() {
    std::ifstream file(home.path() / "skype-transcript.jsonl");
    std::vector<std::string> lines;
    // A last line without its line end is still being written.
    for (std::string line; std::getline(file, line) && !file.eof();) {
      const std::size_t at = line.find(R"("dir": "recv", "line": ")");
      if (at == std::string::npos) continue;
      std::string text = line.substr(at + 24);
      if (text.size() >= 2) text.resize(text.size() - 2);  // the closing quote and brace
      lines.push_back(text);
    }
    return lines;
  }
  std::size_t Count(const std::string& prefix) {
    std::size_t n = 0;
    for (const std::string& line : Received()) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  std::string MessagesTo(const std::string& handle) {
    std::string all;
    for (const std::string& line : Received())
      if (line.rfind("CHATMESSAGE #demo.user/$" + handle + ";", 0) == 0) all += line + "\n";
    return all;
  }

  std::unique_ptr<StandInSkype> skype;
};

TEST_F(MassMessageTest, BroadcastPersonalisesTheTextForEachMemberOfTheGroup) {
  WriteSettings("EnableTranslation=1\nTranslateIncoming=0\n");
  OutgoingJobs jobs;
  MainDialogOptions options;
  options.engine.consumers = jobs.Consumers();
  TestDialog& d = OpenAttached(std::move(options));
  d.GetMassMessageGroupCombo()->SetStringSelection("Travel buddies ( 3 )");
  const wxString typed = "Hi <FirstName>,\nsee you soon, <Contact> (<LastName>)!  \n";
  d.GetMassMessageText()->SetValue(typed);
  Click(d.GetBroadcastButton());
  Click(d.GetBroadcastButton());  // pressed again while the first is waiting or running
  ASSERT_TRUE(PumpUntil([&] {
    return d.GetMassMessageGauge()->GetValue() == 100 && Count("CHATMESSAGE #demo.user/$dora;") == 1;
  }));
  // Once more with another text, so that a second run of the first would be seen by now.
  d.GetMassMessageText()->SetValue("Bye <Contact>");
  Click(d.GetBroadcastButton());
  ASSERT_TRUE(PumpUntil([&] { return Count("CHATMESSAGE #demo.user/$dora;") == 2; }));

  const std::vector<std::string> received = Received();
  const std::pair<std::string, std::string> members[] = {
      {"alice", "Alice Moreno"}, {"bruno", "Bruno Azevedo"}, {"dora", "Dora Hartmann"}};
  std::size_t previous = 0;
  for (const auto& [handle, name] : members) {
    const std::string first = name.substr(0, name.find(' ')), last = name.substr(name.find(' ') + 1);
    const std::string text = "Hi " + first + ",\\r\\nsee you soon, " + name + " (" + last + ")!";
    // Each member in the group's order: the chat asked for, then the text written into it.
    auto create = std::find(received.begin(), received.end(), "CHAT CREATE " + handle);
    ASSERT_NE(create, received.end()) << handle;
    EXPECT_GE(static_cast<std::size_t>(create - received.begin()), previous);
    previous = static_cast<std::size_t>(create - received.begin());
    const std::string written = MessagesTo(handle);
    EXPECT_NE(written.find(" " + text + "\n"), std::string::npos) << written;
    EXPECT_NE(written.find(" Bye " + name + "\n"), std::string::npos) << written;
    EXPECT_EQ(Count("CHAT CREATE " + handle), 2u);  // one per run: the second press queued nothing
  }
  EXPECT_EQ(Count("CHAT CREATE "), 6u);
  EXPECT_EQ(Count("OPEN CHAT "), 0u);
  // The text stays in the box for another group.
  EXPECT_EQ(d.GetMassMessageText()->GetValue(), "Bye <Contact>");

  // The texts' echoes are not translated; what the user types still is.
  skype->Command("type alice Something of my own");
  ASSERT_TRUE(PumpUntil([&] { return !jobs.Bodies().empty(); }));
  EXPECT_EQ(jobs.Bodies(), std::vector<std::string>{"Something of my own"});
}

TEST_F(MassMessageTest, AnEmptyTextIsRefusedWithAMessage) {
  TestDialog& d = OpenAttached();
  d.GetMassMessageText()->SetValue("   \n\t ");
  BoxAnswerer answerer;
  Click(d.GetBroadcastButton());
  ASSERT_TRUE(PumpUntil([&] { return !answerer.shown.empty(); }));
  EXPECT_EQ(answerer.shown, std::vector<std::string>{"Message: Cannot send empty message!"});
  // A real text afterwards goes out: the refusal left nothing behind.
  d.GetMassMessageText()->SetValue("News for <Contact>");
  d.GetMassMessageGroupCombo()->SetStringSelection("All my friends ( 5 )");
  Click(d.GetBroadcastButton());
  ASSERT_TRUE(
      PumpUntil([&] { return MessagesTo("erik.sand").find(" News for erik.sand\n") != std::string::npos; }));
  EXPECT_EQ(Count("CHAT CREATE "), 5u);
}

}  // namespace
}  // namespace app_test

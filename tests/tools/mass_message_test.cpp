// The mass message through its one entry point: what it reports, what it
// sends to whom and in which order, with the pause between recipients
// recorded instead of waited for.

#include "tools/mass_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tools {
namespace {

using namespace std::chrono_literals;

// Everything the run did, in order: "status:...", "progress:N", "empty",
// "send:handle:text", "pause:100".
class Recorder final : public MassMessageEvents {
 public:
  void StatusLine(const std::wstring& text) override { log.push_back(L"status:" + text); }
  void Progress(int percent) override {
    log.push_back(L"progress:" + std::to_wstring(percent));
    percents.push_back(percent);
  }
  void EmptyMessage() override { log.push_back(L"empty"); }
  bool SendTo(const std::wstring& handle, const std::wstring& text) override {
    log.push_back(L"send:" + handle + L":" + text);
    sent.push_back({handle, text});
    return handle != unreachable && !detached;
  }

  // Records the pause; `stopAfter` pauses end as if the program were quitting.
  MassMessagePause Pause(int stopAfter = -1) {
    return [this, stopAfter](std::stop_token, std::chrono::milliseconds length) {
      log.push_back(L"pause:" + std::to_wstring(length.count()));
      return ++pauses != stopAfter;
    };
  }

  std::vector<std::wstring> log;
  std::vector<int> percents;
  std::vector<std::pair<std::wstring, std::wstring>> sent;
  int pauses = 0;
  bool detached = false;     // no request reaches the client
  std::wstring unreachable;  // this recipient's request does not
};

std::vector<std::wstring> Handles(std::size_t n) {
  std::vector<std::wstring> handles;
  for (std::size_t i = 0; i < n; ++i) handles.push_back(L"user" + std::to_wstring(i));
  return handles;
}

TEST(MassMessage, PlaceholdersPerDisplayName) {
  struct Case {
    const wchar_t* name;
    const wchar_t* text;
    const wchar_t* expected;
  };
  const Case cases[] = {
      // Three words: first, last and whole.
      {L"Ana Maria Silva", L"<FirstName>|<LastName>|<Contact>", L"Ana|Silva|Ana Maria Silva"},
      // One word: all three are the word.
      {L"Bob", L"<FirstName>|<LastName>|<Contact>", L"Bob|Bob|Bob"},
      // Every occurrence, case-sensitive.
      {L"Bob Lee", L"<Contact>,<Contact>,<contact>,<FIRSTNAME>", L"Bob Lee,Bob Lee,<contact>,<FIRSTNAME>"},
      // A space at the start does not split the name.
      {L" Bob", L"[<FirstName>][<LastName>]", L"[ Bob][ Bob]"},
      // A space at the end leaves an empty last name.
      {L"Bob ", L"[<FirstName>][<LastName>]", L"[Bob][]"},
      // Placeholders inside placeholders: replaced once, nothing new is formed.
      {L"Eve", L"<Con<Contact>tact>", L"<ConEvetact>"},
      {L"Contact", L"<Con<Contact>tact>", L"<ConContacttact>"},
      // A name holding a placeholder: later placeholders act on what earlier
      // ones inserted, and the name's own "<LastName>" is its last word.
      {L"Eve <LastName>", L"Hi <Contact>", L"Hi Eve <LastName>"},
      {L"Eve <FirstName>", L"<Contact>/<LastName>", L"Eve Eve/<FirstName>"},
      {L"", L"Hi <Contact>!", L"Hi !"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PersonalisedText(c.text, c.name), c.expected) << c.name << " / " << c.text;
}

TEST(MassMessage, TextIsTrimmedAndGetsCrLfLineEnds) {
  EXPECT_EQ(PrepareChatText(L"Hello\nthere\n\n  \t\n"), L"Hello\r\nthere");
  EXPECT_EQ(PrepareChatText(L"  leading kept"), L"  leading kept");
  EXPECT_EQ(PrepareChatText(L"     "), L"");
  EXPECT_EQ(PrepareChatText(L"pasted\r\nlines\r\n"), L"pasted\r\nlines");
}

TEST(MassMessage, SendsEachMemberItsOwnTextInGroupOrder) {
  MassMessage message;
  message.text = L"Dear <FirstName>,\nsee you, <Contact>!\n";
  message.members = {L"carol", L"erik.sand", L"ghost"};
  message.contacts = {{L"erik.sand", L"", L"", true},  // no full name: the handle
                      {L"carol", L"Carol Ann King", L"", true},
                      {L"carol", L"Second Carol", L"", true}};  // only the first counts
  Recorder events;
  SendMassMessage(message, events, {}, events.Pause());
  const std::vector<std::wstring> expected = {
      L"progress:0",
      L"status:Sending mass message to 3 contacts...",
      L"status:Sending mass message to Carol Ann King...",
      L"send:carol:Dear Carol,\r\nsee you, Carol Ann King!",
      L"progress:33",
      L"pause:100",
      L"status:Sending mass message to erik.sand...",
      L"send:erik.sand:Dear erik.sand,\r\nsee you, erik.sand!",
      L"progress:66",
      L"pause:100",
      // Not a contact at all: the handle too.
      L"status:Sending mass message to ghost...",
      L"send:ghost:Dear ghost,\r\nsee you, ghost!",
      L"progress:99",
      L"pause:100",
      L"progress:100",
      L"status:Mass message finished ok!",
  };
  EXPECT_EQ(events.log, expected);
}

// The last status line says what reached the client, not "ok" regardless.
TEST(MassMessage, TheLastStatusSaysWhatReachedSkype) {
  MassMessage message{L"Hi", {L"ann", L"bob", L"cy"}, {}};
  Recorder all, detached, partly;
  detached.detached = true;
  partly.unreachable = L"bob";
  SendMassMessage(message, all, {}, all.Pause());
  SendMassMessage(message, detached, {}, detached.Pause());
  SendMassMessage(message, partly, {}, partly.Pause());
  EXPECT_EQ(all.log.back(), L"status:Mass message finished ok!");
  EXPECT_EQ(detached.log.back(), L"status:Mass message not sent: Skype is not connected");
  EXPECT_EQ(partly.log.back(),
            L"status:Mass message sent to 2 of 3 contacts: the connection to Skype was lost");
}

TEST(MassMessage, ProgressIsASinglePrecisionSumWithTheFractionCut) {
  const std::pair<std::size_t, std::vector<int>> cases[] = {
      {1, {0, 100, 100}},
      {3, {0, 33, 66, 99, 100}},
      // The seventh sum reaches 100 within single precision.
      {7, {0, 14, 28, 42, 57, 71, 85, 100, 100}},
  };
  for (const auto& [members, expected] : cases) {
    MassMessage message{L"hi", Handles(members), {}};
    Recorder events;
    SendMassMessage(message, events, {}, events.Pause());
    EXPECT_EQ(events.percents, expected) << members << " members";
  }
}

TEST(MassMessage, NothingIsSentWithoutTextOrMembers) {
  // Only white space: the user is told, and that is all (with a group or without).
  for (const std::vector<std::wstring>& members : {Handles(2), std::vector<std::wstring>{}}) {
    Recorder events;
    SendMassMessage({L"  \n\t \n", members, {}}, events, {}, events.Pause());
    EXPECT_EQ(events.log, (std::vector<std::wstring>{L"progress:0", L"empty"}));
  }
  // No group chosen, or an empty one: silently nothing.
  Recorder events;
  SendMassMessage({L"Hello", {}, {}}, events, {}, events.Pause());
  EXPECT_EQ(events.log, (std::vector<std::wstring>{L"progress:0"}));
}

TEST(MassMessage, QuittingEndsTheRunAtTheNextPause) {
  Recorder events;
  SendMassMessage({L"hi", Handles(5), {}}, events, {}, events.Pause(2));
  EXPECT_EQ(events.sent.size(), 2u);
  EXPECT_EQ(events.log.back(), L"pause:100");  // no "finished", no 100 %

  // Stopped before it starts: nothing goes out.
  std::stop_source stop;
  stop.request_stop();
  Recorder stopped;
  SendMassMessage({L"hi", Handles(5), {}}, stopped, stop.get_token(), stopped.Pause());
  EXPECT_TRUE(stopped.sent.empty());
  // The real pause, too, ends at once on a stop request.
  Recorder real;
  SendMassMessage({L"hi", Handles(500), {}}, real, stop.get_token());
  EXPECT_TRUE(real.sent.empty());
}

TEST(MassMessage, LargeInputsFinish) {
  // 100 KB of text full of placeholders.
  std::wstring text;
  while (text.size() < 100 * 1024) text += L"<Contact> and <FirstName> <LastName>\n";
  Recorder events;
  SendMassMessage({text, {L"ann"}, {{L"ann", L"Ann Lee", L"", true}}}, events, {}, events.Pause());
  ASSERT_EQ(events.sent.size(), 1u);
  const std::wstring& sent = events.sent[0].second;
  EXPECT_EQ(sent.substr(0, 27), L"Ann Lee and Ann Lee\r\nAnn Le");
  EXPECT_EQ(sent.find(L'<'), std::wstring::npos);

  // A group of 500.
  Recorder many;
  SendMassMessage({L"Hi <Contact>", Handles(500), {}}, many, {}, many.Pause());
  ASSERT_EQ(many.sent.size(), 500u);
  EXPECT_EQ(many.sent.back(), (std::pair<std::wstring, std::wstring>{L"user499", L"Hi user499"}));
  EXPECT_EQ(many.pauses, 500);
  EXPECT_EQ(many.percents[500], 99);  // the single-precision sum falls just short
  EXPECT_EQ(many.percents.back(), 100);
}

}  // namespace
}  // namespace tools

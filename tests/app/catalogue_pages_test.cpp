// The "Greeting" and "Fun&Art" pages of the real main window: what they show
// at start-up, choosing pictures, occasions and greetings, and sending the
// page's text to the stand-in Skype client.

#include <string>
#include <vector>

#include "../ui/window_test_support.h"
#include "dialog_fixture.h"
#include "support/standin_skype.h"
#include "tools/catalogue.h"

namespace app_test {
namespace {

using window_test::Click;
using window_test::Fire;

// A catalogue text as a text control holds it: "\n" line ends.
wxString InBox(const std::optional<std::wstring>& text) {
  wxString shown(text.value_or(L"<missing>"));
  shown.Replace("\r\n", "\n");
  return shown;
}

void Choose(wxComboBox* choice, int index) {
  choice->SetSelection(index);
  Fire(choice, wxEVT_COMBOBOX);
}

TEST_F(DialogTest, CataloguePagesOpenOnTheirFirstEntries) {
  TestDialog& d = Open();
  wxComboBox* funArt = d.GetFunArtMessageCombo();
  EXPECT_EQ(funArt->GetCount(), 39u);
  EXPECT_EQ(funArt->GetSelection(), 0);
  EXPECT_EQ(funArt->GetValue(), "Christmas tree");
  EXPECT_EQ(d.GetFunArtMessageText()->GetValue(), InBox(tools::FunArtText(0)));
  EXPECT_FALSE(d.GetFunArtMessageText()->IsEditable());

  EXPECT_EQ(d.GetGreetingTypeCombo()->GetCount(), 7u);
  EXPECT_EQ(d.GetGreetingTypeCombo()->GetValue(), "Mother's Day");
  wxComboBox* greeting = d.GetGreetingTextCombo();
  ASSERT_EQ(greeting->GetCount(), 9u);
  EXPECT_EQ(greeting->GetSelection(), 0);
  const std::optional<std::wstring> first = tools::GreetingText(L"Mother's Day", 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(greeting->GetString(0), tools::GreetingChoiceItem(*first));
  EXPECT_TRUE(greeting->GetString(0).EndsWith("..."));
  EXPECT_FALSE(greeting->GetString(0).Contains("\r"));
  EXPECT_EQ(d.GetGreetingMessageText()->GetValue(), InBox(first));
  EXPECT_TRUE(d.GetGreetingMessageText()->IsEditable());
}

TEST_F(DialogTest, ChoosingPicturesOccasionsAndGreetings) {
  TestDialog& d = Open();
  Choose(d.GetFunArtMessageCombo(), 21);  // "Pig"
  EXPECT_EQ(d.GetFunArtMessageText()->GetValue(), "       \n^..^\n (oo)\n       \n");

  // A new occasion lists its greetings and shows the first.
  Choose(d.GetGreetingTypeCombo(), 6);
  ASSERT_EQ(d.GetGreetingTypeCombo()->GetValue(), "Valentine's Day");
  EXPECT_EQ(d.GetGreetingTextCombo()->GetCount(), 28u);
  EXPECT_EQ(d.GetGreetingTextCombo()->GetSelection(), 0);
  EXPECT_EQ(d.GetGreetingMessageText()->GetValue(), InBox(tools::GreetingText(L"Valentine's Day", 0)));
  Choose(d.GetGreetingTextCombo(), 27);
  EXPECT_EQ(d.GetGreetingMessageText()->GetValue(), InBox(tools::GreetingText(L"Valentine's Day", 27)));

  // No selection, or a type naming no occasion, leaves the pages as they are.
  const wxString picture = d.GetFunArtMessageText()->GetValue();
  const wxString text = d.GetGreetingMessageText()->GetValue();
  Choose(d.GetFunArtMessageCombo(), wxNOT_FOUND);
  Choose(d.GetGreetingTextCombo(), wxNOT_FOUND);
  Choose(d.GetGreetingTypeCombo(), wxNOT_FOUND);
  EXPECT_EQ(d.GetFunArtMessageText()->GetValue(), picture);
  EXPECT_EQ(d.GetGreetingMessageText()->GetValue(), text);
  EXPECT_EQ(d.GetGreetingTextCombo()->GetCount(), 28u);
}

class CatalogueSendTest : public DialogTest {
 protected:
  CatalogueSendTest() {
    const std::string source = std::getenv("TESSAVO_SOURCE_DIR") ? std::getenv("TESSAVO_SOURCE_DIR") : ".";
    skype = std::make_unique<StandInSkype>(source + "/sim/skype/demo_scenario.json", home.path());
  }
  ~CatalogueSendTest() override { CloseWindow(); }

  TestDialog& OpenAttached() {
    EXPECT_TRUE(skype->Ready());
    TestDialog& d = Open();
    EXPECT_TRUE(PumpUntil([&] { return d.LogText().Contains("Connected to Skype!"); }));
    return d;
  }

  // The stand-in's record of the message with exactly `body` (as JSON
  // writes it), or "" once none arrived in time.
  std::string MessageWithBody(const std::string& body) {
    const std::string field = "\"body\": \"" + body + "\"";
    std::string found;
    PumpUntil([&] {
      const std::string messages = skype->Command("messages");
      const std::size_t at = messages.find(field);
      if (at == std::string::npos) return false;
      const std::size_t start = messages.rfind('{', at);
      found = messages.substr(start, messages.find('}', at) - start + 1);
      return true;
    });
    return found;
  }

  std::unique_ptr<StandInSkype> skype;
};

TEST_F(CatalogueSendTest, PicturesAndEditedGreetingsGoToTheChosenContactWithCrLfLines) {
  TestDialog& d = OpenAttached();

  // The picture as stored, but for the trailing blank line.
  Choose(d.GetFunArtMessageCombo(), 21);  // "Pig"
  d.GetFunArtContactCombo()->SetStringSelection("Dora Hartmann");
  Click(d.GetSendFunArtButton());
  const std::string pig = MessageWithBody(R"(       \r\n^..^\r\n (oo))");
  EXPECT_NE(pig.find("dora"), std::string::npos) << pig;

  // What the box holds is sent, not the catalogue's text.
  Choose(d.GetGreetingTypeCombo(), 3);  // "Funny"
  d.GetGreetingMessageText()->SetValue(d.GetGreetingMessageText()->GetValue() + "Love, Demo\n\n");
  const wxString edited = d.GetGreetingMessageText()->GetValue();
  d.GetGreetingContactCombo()->SetStringSelection("erik.sand");
  Click(d.GetSendGreetingButton());
  wxString expected = edited;
  expected.Trim(true);
  expected.Replace("\n", R"(\r\n)");
  const std::string greeting = MessageWithBody(expected.utf8_string());
  EXPECT_NE(greeting.find("erik.sand"), std::string::npos) << greeting;
  EXPECT_NE(greeting.find(R"(\r\nLove, Demo")"), std::string::npos) << greeting;

  // Text pasted with CR LF line ends keeps them as they are, not doubled.
  d.GetGreetingMessageText()->SetValue("Pasted one\r\nPasted two");
  Click(d.GetSendGreetingButton());
  EXPECT_NE(MessageWithBody(R"(Pasted one\r\nPasted two)"), "");
}

}  // namespace
}  // namespace app_test

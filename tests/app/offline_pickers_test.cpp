// The offline translation service in the window: its picker entry, and
// language pickers that offer what the installed pairs translate, read from a
// modes folder the test fills.

#include <stdlib.h>

#include "../ui/window_test_support.h"
#include "dialog_fixture.h"
#include "support/offline_modes.h"
#include "translate/job_flow.h"
#include "translate/translator_selection.h"

namespace app_test {
namespace {

using settings::Settings;
using window_test::Click;
using window_test::Fire;

std::vector<std::string> Items(wxItemContainerImmutable* picker) {
  std::vector<std::string> items;
  for (unsigned i = 0; i < picker->GetCount(); ++i) items.push_back(picker->GetString(i).utf8_string());
  return items;
}

class OfflinePickersTest : public DialogTest {
 protected:
  void Install(const testing_support::ModesFolder& modes) {
    ::setenv("TESSAVO_APERTIUM_MODES", modes.path().c_str(), 1);
  }
  ~OfflinePickersTest() override {
    CloseWindow();
    ::unsetenv("TESSAVO_APERTIUM_MODES");
  }

  void Pick(MyBitmapComboBox* picker, int item) {
    picker->SetSelection(item);
    Fire(picker, wxEVT_COMBOBOX);
  }
};

TEST_F(OfflinePickersTest, TheLanguagesAreThoseOfTheInstalledPairs) {
  // A variant beside the plain mode adds no language of its own.
  testing_support::ModesFolder modes{"eng-spa", "spa-eng", "spa-eng_US"};
  Install(modes);
  TestDialog& d = Open();
  // After the six web services, and its number is its place.
  ASSERT_EQ(d.GetTranslatorPicker()->GetCount(), 7u);
  EXPECT_EQ(d.GetTranslatorPicker()->GetString(6), "Apertium (offline)");
  EXPECT_TRUE(d.GetTranslatorPicker()->GetItemBitmap(6).IsOk()) << "its image ships beside the program";
  Pick(d.GetTranslatorPicker(), 6);
  EXPECT_EQ(d.CurrentSettings().Translator, 6);

  // No automatic source: there is no detecting the user's own language.
  EXPECT_EQ(Items(d.GetSourceLanguagePicker()), (std::vector<std::string>{"English", "Spanish"}));
  EXPECT_EQ(d.GetSourceLanguagePicker()->GetSelection(), 0);
  EXPECT_TRUE(d.GetSourceLanguagePicker()->GetItemBitmap(0).IsOk()) << "the flag of English";
  EXPECT_TRUE(d.GetTargetLanguagePicker()->IsShown());
  EXPECT_EQ(Items(d.GetTargetLanguagePicker()), (std::vector<std::string>{"Contact's language", "Spanish"}));
  EXPECT_EQ(d.GetTargetLanguagePicker()->GetSelection(), 1);
  EXPECT_EQ(d.Engine().FlagCode(), L"es");

  // Another source offers what it reaches; the target follows when the old one is out of reach.
  Pick(d.GetSourceLanguagePicker(), 1);
  EXPECT_EQ(Items(d.GetTargetLanguagePicker()), (std::vector<std::string>{"Contact's language", "English"}));
  EXPECT_EQ(d.GetTargetLanguagePicker()->GetSelection(), 1);
  EXPECT_EQ(d.CurrentSettings().ApertiumFromLang, L"es");
  EXPECT_EQ(d.CurrentSettings().ApertiumToLang, L"en");
  EXPECT_EQ(d.Engine().FlagCode(), L"gb");

  Pick(d.GetTargetLanguagePicker(), 0);
  EXPECT_EQ(d.CurrentSettings().ApertiumToLang, L"AUTO");
  EXPECT_EQ(d.Engine().FlagCode(), L"AUTO");

  // Away and back: the choices are kept, and the web services' lists are untouched.
  Pick(d.GetTranslatorPicker(), 0);
  EXPECT_EQ(d.GetSourceLanguagePicker()->GetString(0), "Detect language");
  Pick(d.GetTranslatorPicker(), 6);
  EXPECT_EQ(d.GetSourceLanguagePicker()->GetSelection(), 1);
  EXPECT_EQ(d.GetTargetLanguagePicker()->GetSelection(), 0);
  EXPECT_EQ(d.CurrentSettings().GoogleFromLang, Settings().GoogleFromLang);
}

// A user who chose offline may have chosen it for privacy: with nothing
// installed the choice stays, translates nothing, and says why.
TEST_F(OfflinePickersTest, AStoredOfflineChoiceIsKeptWhenNothingIsInstalled) {
  testing_support::ModesFolder nothing;
  Install(nothing);
  WriteSettings("Translator=6\nApertiumFromLang=en\nApertiumToLang=es\n");
  TestDialog& d = Open();
  EXPECT_EQ(d.GetTranslatorPicker()->GetSelection(), 6);
  EXPECT_EQ(d.CurrentSettings().Translator, 6);
  EXPECT_EQ(d.GetSourceLanguagePicker()->GetCount(), 0u);
  EXPECT_EQ(d.GetTargetLanguagePicker()->GetCount(), 0u);
  EXPECT_TRUE(d.GetTargetLanguagePicker()->IsShown());
  EXPECT_EQ(d.StatusLine(), translate::kOfflineNotInstalled.data());

  // Chosen again after another service, it says so again.
  Pick(d.GetTranslatorPicker(), 2);
  EXPECT_GT(d.GetSourceLanguagePicker()->GetCount(), 0u);
  d.GetBottomBarLabel()->SetLabel("");
  Pick(d.GetTranslatorPicker(), 6);
  EXPECT_EQ(d.GetSourceLanguagePicker()->GetCount(), 0u);
  EXPECT_EQ(d.StatusLine(), translate::kOfflineNotInstalled.data());

  d.answerQuit = true;
  Click(d.GetQuitButton());
  EXPECT_EQ(SavedSettings().Translator, 6) << "never swapped for a web service";
  EXPECT_EQ(SavedSettings().ApertiumToLang, L"es");
}

}  // namespace
}  // namespace app_test

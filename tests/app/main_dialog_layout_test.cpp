// The window as a user sees it once it is in use: attached, the pickers
// filled and chosen, in every shipped interface language, at the opening size
// and at the smallest the window allows. Every picker and every label gets
// the room it asks for and lies inside its page, so no picker loses its image
// or the end of its text and no label is cut.

#include <wx/combobox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../ui/window_test_support.h"
#include "dialog_fixture.h"
#include "standin_skype.h"

namespace app_test {
namespace {

std::vector<std::string> ShippedInterfaceLanguages() {
  const char* binary = std::getenv("TESSAVO_BINARY_DIR");
  std::vector<std::string> names;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(binary ? binary : ".") / "loc"))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Pickers and labels on the shown page that got less than their best size,
// or that reach past the page's edge.
std::vector<std::string> CrampedControls(wxWindow* page) {
  std::vector<wxWindow*> windows;
  window_test::Descendants(page, windows);
  const wxRect area(page->GetScreenPosition(), page->GetClientSize());
  std::vector<std::string> cramped;
  for (wxWindow* w : windows) {
    if (!w->IsShown()) continue;
    if (dynamic_cast<wxComboBox*>(w) == nullptr && dynamic_cast<wxStaticText*>(w) == nullptr) continue;
    const wxSize size = w->GetSize();
    const wxSize best = w->GetBestSize();
    const wxRect rect(w->GetScreenPosition(), size);
    std::string name = wxString(w->GetClassInfo()->GetClassName()).utf8_string();
    if (auto* text = dynamic_cast<wxItemContainerImmutable*>(w); text && text->GetSelection() != wxNOT_FOUND)
      name += " \"" + text->GetStringSelection().utf8_string() + "\"";
    else
      name += " \"" + w->GetLabel().utf8_string() + "\"";
    if (size.x < best.x || size.y < best.y)
      cramped.push_back(name + " is " + std::to_string(size.x) + "x" + std::to_string(size.y) + ", needs " +
                        std::to_string(best.x) + "x" + std::to_string(best.y));
    else if (!area.Contains(rect))
      cramped.push_back(name + " reaches past the page");
  }
  return cramped;
}

class LayoutTest : public DialogTest {
 protected:
  LayoutTest() {
    const std::string source = std::getenv("TESSAVO_SOURCE_DIR") ? std::getenv("TESSAVO_SOURCE_DIR") : ".";
    skype = std::make_unique<StandInSkype>(source + "/sim/skype/demo_scenario.json", home.path());
  }
  std::unique_ptr<StandInSkype> skype;
};

TEST_F(LayoutTest, EveryPickerAndLabelGetsItsRoomInUseInEveryLanguageAndSize) {
  ASSERT_TRUE(skype->Ready());
  const std::vector<std::string> languages = ShippedInterfaceLanguages();
  ASSERT_FALSE(languages.empty());
  for (const std::string& language : languages) {
    WriteSettings("MenuLanguage=" + language +
                  "\nTranslator=0\nGoogleFromLang=AUTO\nGoogleToLang=de\nTranslateIncoming=1\n"
                  "TranslateIncomingLanguage=de\nEnableTranslation=1\n");
    TestDialog& d = Open();
    d.Show();
    ASSERT_TRUE(PumpUntil([&] { return d.LogText().Contains("Connected to Skype!"); }));
    for (const wxSize size : {wxSize(800, 600), wxSize(700, 480)}) {
      d.SetSize(size);
      for (size_t page = 0; page < d.GetNotebook()->GetPageCount(); ++page) {
        d.GetNotebook()->SetSelection(page);
        // Let the toolkit allocate and lay out what changed, as it does on screen.
        for (int i = 0; i < 5; ++i) {
          wxTheApp->Yield(true);
          wxMilliSleep(20);
        }
        SCOPED_TRACE(language + " " + std::to_string(size.x) + "x" + std::to_string(size.y) + " page " +
                     std::to_string(page));
        EXPECT_EQ(CrampedControls(d.GetNotebook()->GetPage(page)), std::vector<std::string>{});
      }
    }
    CloseWindow();
  }
}

}  // namespace
}  // namespace app_test

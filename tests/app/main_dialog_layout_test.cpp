// The window as a user sees it once it is in use: attached, the pickers
// filled and chosen, in every shipped interface language, at the opening size
// and at the smallest the window allows. Every picker and every label gets
// the room it asks for, and every control lies inside its page and its group
// box, so no picker loses its image or the end of its text, no label is cut
// and nothing is hidden past the page's bottom.

#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../ui/window_test_support.h"
#include "dialog_fixture.h"
#include "support/standin_skype.h"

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

// Where `w` is on the screen. A group box's own screen position here is that
// of its inside, below its label, so take its place in its parent instead.
wxPoint ScreenPosition(wxWindow* w) {
  if (dynamic_cast<wxStaticBox*>(w) != nullptr) return w->GetParent()->ClientToScreen(w->GetPosition());
  return w->GetScreenPosition();
}

// Lists and multi-line texts scroll what does not fit; any other control
// shorter or narrower than its best size is drawn cut.
bool Scrolls(wxWindow* w) {
  if (dynamic_cast<wxListBox*>(w) != nullptr || dynamic_cast<wxListCtrl*>(w) != nullptr) return true;
  auto* text = dynamic_cast<wxTextCtrl*>(w);
  return text != nullptr && text->IsMultiLine();
}

// Controls on the shown page that got less than they need: a control that
// does not scroll smaller than its best size, or any control reaching past
// the page's edge or past the group box it sits in (a user sees it cut off).
std::vector<std::string> CrampedControls(wxWindow* page) {
  std::vector<wxWindow*> windows;
  window_test::Descendants(page, windows);
  const wxRect area(page->GetScreenPosition(), page->GetClientSize());
  std::vector<std::string> cramped;
  for (wxWindow* w : windows) {
    if (!w->IsShown() || Scrolls(w->GetParent())) continue;
    const wxSize size = w->GetSize();
    const wxRect rect(ScreenPosition(w), size);
    std::string name = wxString(w->GetClassInfo()->GetClassName()).utf8_string();
    if (auto* text = dynamic_cast<wxItemContainerImmutable*>(w); text && text->GetSelection() != wxNOT_FOUND)
      name += " \"" + text->GetStringSelection().utf8_string() + "\"";
    else
      name += " \"" + w->GetLabel().utf8_string() + "\"";
    const bool measured = dynamic_cast<wxStaticBox*>(w) == nullptr && !Scrolls(w);
    const wxSize best = w->GetBestSize();
    auto* box = dynamic_cast<wxStaticBox*>(w->GetParent());
    if (measured && (size.x < best.x || size.y < best.y))
      cramped.push_back(name + " is " + std::to_string(size.x) + "x" + std::to_string(size.y) + ", needs " +
                        std::to_string(best.x) + "x" + std::to_string(best.y));
    else if (!area.Contains(rect))
      cramped.push_back(name + " reaches past the page");
    else if (box != nullptr && !wxRect(ScreenPosition(box), box->GetSize()).Contains(rect))
      cramped.push_back(name + " reaches past its box \"" + box->GetLabel().utf8_string() + "\"");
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

TEST_F(LayoutTest, EveryControlGetsItsRoomInUseInEveryLanguageAndSize) {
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

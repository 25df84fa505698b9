// The built-in images, the window icon, the About dialog and the contact
// language dialog.

#include <gtest/gtest.h>
#include <wx/settings.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "translate/contact_languages.h"
#include "ui/about_base.h"
#include "ui/builtin_images.h"
#include "ui/contact_filter_dialog.h"
#include "ui/main_dialog_base_class.h"
#include "window_test_support.h"

namespace {

using window_test::Click;
using window_test::Later;

// Icons are 32 by 32, the row markers 13 by 9, and only fish is 48 by 48. Each bitmap is checked
// both for validity and for size.
TEST(BuiltInImages, EveryNameLoadsAtItsSize) {
  const struct {
    const char* name;
    wxSize size;
  } images[] = {
      {"alpha", {32, 32}},    {"arrows", {13, 9}},  {"broadcast", {32, 32}}, {"exit", {32, 32}},
      {"filter", {32, 32}},   {"fish", {48, 48}},   {"fun", {32, 32}},       {"home", {32, 32}},
      {"incomming", {13, 9}}, {"info", {32, 32}},   {"letter", {32, 32}},    {"on", {13, 9}},
      {"org", {13, 9}},       {"record", {32, 32}}, {"robot", {32, 32}},     {"settings", {32, 32}},
      {"speech", {32, 32}},   {"update", {32, 32}}, {"voice", {32, 32}},
  };
  // Registration comes before any lookup by name.
  ui::EnsureBuiltInImages();
  for (const auto& image : images) {
    const wxBitmap bitmap = ui::LoadBuiltInImage(image.name);
    ASSERT_TRUE(bitmap.IsOk()) << image.name;
    EXPECT_EQ(bitmap.GetSize(), image.size) << image.name;
  }
  // A name nobody registered: no bitmap and no message, or the fallback size where one is needed.
  EXPECT_FALSE(ui::LoadBuiltInImage("no-such-image").IsOk());
  // When a size is given, an unknown name still yields a bitmap of that size.
  EXPECT_EQ(ui::LoadBuiltInImage("no-such-image", wxSize(32, 32)).GetSize(), wxSize(32, 32));
}

TEST(BuiltInImages, RegisteredOncePerProcess) {
  {
    // Windows of three kinds, two main windows among them, are built and destroyed in one scope.
    // The counter must read one afterwards.
    MainDialogBaseClass first(nullptr);
    ContactFilterDialog contact(&first);
    About about(&first);
    MainDialogBaseClass second(nullptr);
  }
  // A second registration would also log "already contains file", failing the test on its own.
  EXPECT_EQ(ui::BuiltInImageRegistrations(), 1);
}

TEST(WindowIcon, LoadsTheShippedIconAndToleratesBadFiles) {
  // The test runner has to set this variable to the build folder that holds the shipped icon.
  const char* binary = std::getenv("TESSAVO_BINARY_DIR");
  ASSERT_NE(binary, nullptr);
  const wxIcon icon = ui::LoadWindowIcon(wxString(binary) + "/ZedurIruzazadu.ico");
  ASSERT_TRUE(icon.IsOk());
  EXPECT_GE(icon.GetWidth(), 32);

  testing_support::TempDir dir;
  // The length argument keeps the embedded zero bytes, where the C-string constructor would stop
  // at the first one. The result is a 14-byte file that is not a usable icon.
  testing_support::WriteFile(dir.path() / "garbage.ico", std::string("\0\0\1\0\1\0garbage", 14));
  // A bad file and a missing one both give an invalid icon rather than an error.
  EXPECT_FALSE(ui::LoadWindowIcon(wxString((dir.path() / "garbage.ico").native())).IsOk());
  EXPECT_FALSE(ui::LoadWindowIcon(wxString((dir.path() / "missing.ico").native())).IsOk());
}

TEST(AboutDialog, ShowsTheProductHeaderInBoldAndClosesWithOkOrCloseBox) {
  MainDialogBaseClass main(nullptr);
  About about(&main);
  EXPECT_EQ(about.GetTitle(), "About Tessavo Varenth");
  EXPECT_EQ(about.GetHeaderLabel()->GetLabel(), "Tessavo for Skype v1.00 (Linux)");
  EXPECT_EQ(about.GetHeaderLabel()->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_TRUE(about.GetDescription()->GetLabel().StartsWith("Standalone ultimate translation tool"));
  EXPECT_EQ(about.GetImage()->GetBitmap().GetSize(), wxSize(48, 48));
  EXPECT_GE(about.GetSize().x, 370);
  EXPECT_GE(about.GetSize().y, 300);
  EXPECT_FALSE(about.HasFlag(wxRESIZE_BORDER));

  // ShowModal does not return until the dialog ends, so the click is queued with Later to run
  // inside its loop.
  Later([&] { Click(about.GetOkButton()); });
  EXPECT_EQ(about.ShowModal(), wxID_OK);
  // Without a Cancel button the close box stands for "OK".
  Later([&] { about.Close(); });
  EXPECT_EQ(about.ShowModal(), wxID_OK);
  // The dialog is hidden again once ShowModal has returned.
  EXPECT_FALSE(about.IsShown());
}

// Returns the row of a language name in the contact language table, or -1 when the name is absent.
// The expected combo rows are table rows, so the combo must keep the table's order.
int TableRow(const wchar_t* name) {
  const auto table = translate::ContactLanguages();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].name == name) return static_cast<int>(i);
  return -1;
}

TEST(ContactLanguageDialog, SelectsTheContactsCode) {
  MainDialogBaseClass main(nullptr);
  ContactFilterDialog dialog(&main);
  EXPECT_EQ(dialog.GetTitle(), "Filter Contact Settings");
  EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
  EXPECT_GE(dialog.GetSize().x, 300);
  EXPECT_GE(dialog.GetSize().y, 200);
  const struct {
    const wchar_t* code;
    int selected;
    const char* quirk;
  } cases[] = {
      {L"00", 0, "a newly added contact: DISABLED"},
      {L"de", TableRow(L"German"), "a known code"},
      {L"zh-hans", TableRow(L"Chinese Simplified"), "codes are compared exactly"},
      {L"zh-Hans", wxNOT_FOUND, "so another case matches nothing"},
      {L"xx", wxNOT_FOUND, "an unknown code selects nothing"},
      {L"", wxNOT_FOUND, "a contact without a code selects nothing"},
  };
  for (const auto& c : cases) {
    // The same dialog is refilled for every case. The count staying at 74 shows that a refill
    // replaces the items instead of adding to them.
    dialog.SetContact("Tom & Jerry", c.code);
    EXPECT_EQ(dialog.GetLanguageCombo()->GetCount(), 74u);
    EXPECT_EQ(dialog.GetLanguageCombo()->GetString(0), "DISABLED");
    EXPECT_EQ(dialog.GetLanguageCombo()->GetSelection(), c.selected) << c.quirk;
  }
  EXPECT_EQ(dialog.GetContactLabel()->GetLabelText(), "Tom & Jerry") << "a name's & is shown as it is";
}

TEST(ContactLanguageDialog, ApplyReportsTheChoiceAndTheCloseBoxCancels) {
  MainDialogBaseClass main(nullptr);
  const struct {
    const wchar_t* code;
    int pick;  // row chosen before "Apply", or -1 to leave the selection alone
    bool closeInstead;
    int result;
    int selectedLanguage;
  } cases[] = {
      {L"00", TableRow(L"German"), false, wxID_OK, TableRow(L"German")},
      {L"de", -1, false, wxID_OK, TableRow(L"German")},
      {L"xx", -1, false, wxID_OK, -1},  // "Apply" with nothing selected
      {L"de", TableRow(L"French"), true, wxID_CANCEL, -1},
  };
  for (const auto& c : cases) {
    // A new dialog is made for each case, since each case ends a modal loop.
    ContactFilterDialog dialog(&main);
    dialog.SetContact("Anna", c.code);
    Later([&] {
      if (c.pick >= 0) dialog.GetLanguageCombo()->SetSelection(c.pick);
      if (c.closeInstead)
        dialog.Close();
      else
        Click(dialog.GetApplyButton());
    });
    EXPECT_EQ(dialog.ShowModal(), c.result);
    // Closing with the close box cancels and reports -1 even though French was picked. Apply with
    // nothing selected still returns OK, with -1.
    EXPECT_EQ(dialog.SelectedLanguage(), c.selectedLanguage);
  }
}

}  // namespace

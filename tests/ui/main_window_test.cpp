// The main window's layout: pages, images, fixed lists, initial states, size,
// and which handler each control event reaches.

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/builtin_images.h"
#include "ui/main_dialog_base_class.h"
#include "window_test_support.h"

namespace {

using window_test::Fire;
using window_test::Pixels;

// Ten pages in a fixed order, each with its tab text and a 32 by 32 tab image whose pixels must
// equal the built-in image of that name.
TEST(MainWindowLayout, PagesInOrderWithTabTextsAndImages) {
  MainDialogBaseClass window(nullptr);
  wxNotebook* notebook = window.GetNotebook();
  const struct {
    const char* text;  // as shown: a label's "&&" is one "&" on a tab
    const char* image;
  } pages[] = {
      {"Translation", "alpha"},      {"Greeting", "letter"},        {"Fun&Art", "fun"},
      {"A.I. Robot", "robot"},       {"Mass message", "broadcast"}, {"Text to Speech", "speech"},
      {"Contacts Filter", "filter"}, {"Settings", "settings"},      {"Voice changer", "voice"},
      {"Recorder", "record"},
  };
  ASSERT_EQ(notebook->GetPageCount(), std::size(pages));
  // The first page is selected at start.
  EXPECT_EQ(notebook->GetSelection(), 0);
  // Tab images live in the notebook's image list, and each page holds an index into it.
  wxImageList* images = notebook->GetImageList();
  ASSERT_NE(images, nullptr);
  for (size_t i = 0; i < std::size(pages); ++i) {
    SCOPED_TRACE(pages[i].text);
    EXPECT_EQ(notebook->GetPageText(i), pages[i].text);
    const wxBitmap tabImage = images->GetBitmap(notebook->GetPageImage(i));
    EXPECT_EQ(tabImage.GetSize(), wxSize(32, 32));
    // Pixels compares image content, so a different image of the same size fails.
    EXPECT_EQ(Pixels(tabImage), Pixels(ui::LoadBuiltInImage(pages[i].image)));
  }
}

TEST(MainWindowLayout, RowMarkersAndBottomBar) {
  MainDialogBaseClass w(nullptr);
  const struct {
    wxStaticBitmap* marker;
    const char* image;
  } markers[] = {
      {w.GetEnableTranslationImage(), "on"}, {w.GetTranslatorRowImage(), "arrows"},
      {w.GetOutgoingOptionsImage(), "org"},  {w.GetIncomingImage(), "incomming"},
      {w.GetEnableRobotImage(), "on"},
  };
  // Each row marker is a 13 by 9 built-in image, checked by size and by pixels.
  for (const auto& m : markers) {
    SCOPED_TRACE(m.image);
    EXPECT_EQ(m.marker->GetBitmap().GetSize(), wxSize(13, 9));
    EXPECT_EQ(Pixels(m.marker->GetBitmap()), Pixels(ui::LoadBuiltInImage(m.image)));
  }

  const struct {
    wxBitmapButton* button;
    const char* image;
    const char* toolTip;
  } buttons[] = {
      {w.GetCheckForUpdateButton(), "update", "Check for update"},
      {w.GetHomepageButton(), "home", "Homepage"},
      {w.GetAboutButton(), "info", "About..."},
      {w.GetQuitButton(), "exit", "Quit"},
  };
  // Each bottom-bar button is checked by its tool tip and by the pixels of its bitmap.
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.toolTip);
    EXPECT_EQ(b.button->GetToolTipText(), b.toolTip);
    EXPECT_EQ(Pixels(b.button->GetBitmapLabel()), Pixels(ui::LoadBuiltInImage(b.image)));
  }
  // The auto-detect button has a tool tip even though it starts disabled.
  EXPECT_EQ(w.GetProxyAutoDetectButton()->GetToolTipText(), "Try to detect your proxy settings");
  EXPECT_EQ(w.GetBottomBarLabel()->GetLabel(), "Tessavo Varenth for Skype");
}

TEST(MainWindowLayout, FixedChoiceListsAndControlKinds) {
  MainDialogBaseClass w(nullptr);
  // Lists a combo's items in order as UTF-8 strings.
  const auto items = [](wxComboBox* combo) {
    std::vector<std::string> texts;
    for (unsigned i = 0; i < combo->GetCount(); ++i) texts.push_back(combo->GetString(i).utf8_string());
    return texts;
  };
  using Items = std::vector<std::string>;
  // The fixed lists keep the order they were given rather than a sorted one: SOCKS5 stays before
  // SOCKS4.
  EXPECT_EQ(items(w.GetMassMessageGroupCombo()), (Items{"All my friends", "Online friends"}));
  EXPECT_EQ(items(w.GetIntegrationModeCombo()), (Items{"Edit message", "New message"}));
  EXPECT_EQ(items(w.GetProxyTypeCombo()), (Items{"HTTP", "SOCKS5", "SOCKS4"}));

  // Contact pickers keep their items sorted; every picker is read-only.
  for (wxComboBox* contacts : {w.GetGreetingContactCombo(), w.GetFunArtContactCombo(),
                               w.GetRobotContactCombo(), w.GetContactFilterCombo()}) {
    EXPECT_TRUE(contacts->HasFlag(wxCB_SORT));
    contacts->Append("zoe");
    contacts->Append("Anna");
    EXPECT_EQ(contacts->GetString(0), "Anna");
  }
  // Descendants gathers the window's children at every depth, so combos on every page are checked.
  std::vector<wxWindow*> all;
  window_test::Descendants(&w, all);
  for (wxWindow* window : all)
    if (auto* combo = dynamic_cast<wxComboBox*>(window)) {
      EXPECT_TRUE(combo->HasFlag(wxCB_READONLY));
    }
  // The translator and language pickers must be read-only as well.
  for (auto* picker : {w.GetTranslatorPicker(), w.GetSourceLanguagePicker(), w.GetTargetLanguagePicker(),
                       w.GetIncomingLanguagePicker()})
    EXPECT_TRUE(picker->HasFlag(wxCB_READONLY));

  // The status dashboard is read-only, with a minimum height of at least 50 pixels.
  EXPECT_TRUE(w.GetStatusDashboard()->HasFlag(wxTE_READONLY));
  EXPECT_GE(w.GetStatusDashboard()->GetMinSize().y, 50);
  // The mass message and greeting fields are editable; the Fun&Art message field is not.
  EXPECT_TRUE(w.GetMassMessageText()->IsEditable());
  EXPECT_FALSE(w.GetFunArtMessageText()->IsEditable());
  EXPECT_TRUE(w.GetGreetingMessageText()->IsEditable());
  // The proxy password field hides what is typed.
  EXPECT_TRUE(w.GetProxyPasswordText()->HasFlag(wxTE_PASSWORD));
  // The robot user list sorts itself, and the contact language list is a report view that allows a
  // single selection.
  EXPECT_TRUE(w.GetRobotUserList()->HasFlag(wxLB_SORT));
  EXPECT_TRUE(w.GetContactLanguageList()->InReportView());
  EXPECT_TRUE(w.GetContactLanguageList()->HasFlag(wxLC_SINGLE_SEL));
  // The mass message gauge runs from 0 to 100 and starts empty.
  EXPECT_EQ(w.GetMassMessageGauge()->GetRange(), 100);
  EXPECT_EQ(w.GetMassMessageGauge()->GetValue(), 0);
  // The voice changer and recorder pages hold only a notice.
  EXPECT_EQ(w.GetVoiceChangerText()->GetLabel(), "Sorry, this feature is not implemented yet...");
  EXPECT_EQ(w.GetRecorderText()->GetLabel(), "Sorry, this feature is not implemented yet...");
}

TEST(MainWindowLayout, StartsWithTwoControlsDisabledAndNothingChecked) {
  MainDialogBaseClass w(nullptr);
  std::vector<wxWindow*> all, disabled;
  window_test::Descendants(&w, all);
  for (wxWindow* window : all) {
    // IsThisEnabled reads each window's own flag, so a control inside a disabled parent would not
    // be counted.
    if (!window->IsThisEnabled()) disabled.push_back(window);
    // Every check box starts unchecked, and a failure prints the box's label.
    if (auto* check = dynamic_cast<wxCheckBox*>(window)) {
      EXPECT_FALSE(check->IsChecked()) << check->GetLabel();
    }
  }
  std::vector<wxWindow*> expected{w.GetRunAtStartupCheck(), w.GetProxyAutoDetectButton()};
  // Sorting both pointer lists makes the comparison independent of the order in which Descendants
  // visits windows.
  std::sort(disabled.begin(), disabled.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(disabled, expected);
}

TEST(MainWindowLayout, SizeTitleStyleAndEscape) {
  MainDialogBaseClass w(nullptr);
  EXPECT_EQ(w.GetTitle(), "Tessavo Varenth for Skype");
  // The initial size equals the minimum size.
  EXPECT_EQ(w.GetSize(), wxSize(700, 480));
  EXPECT_EQ(w.GetMinSize(), wxSize(700, 480));
  // The window is resizable and has a caption, a system menu, and maximise, minimise and close
  // boxes.
  for (long flag : {wxRESIZE_BORDER, wxMAXIMIZE_BOX, wxMINIMIZE_BOX, wxCLOSE_BOX, wxCAPTION, wxSYSTEM_MENU})
    EXPECT_TRUE(w.HasFlag(flag)) << flag;
  // An escape id of wxID_NONE means the Escape key closes nothing.
  EXPECT_EQ(w.GetEscapeId(), wxID_NONE);

  // Centred on the first display: for a 1920 by 1080 screen that is (610, 300). The one-pixel
  // tolerance covers halving an odd difference.
  const wxRect screen = wxDisplay(0u).GetGeometry();
  const wxPoint centred((screen.width - 700) / 2, (screen.height - 480) / 2);
  EXPECT_NEAR(w.GetPosition().x, centred.x, 1);
  EXPECT_NEAR(w.GetPosition().y, centred.y, 1);

  // Sizes above the minimum are accepted as given.
  w.SetSize(800, 600);
  EXPECT_EQ(w.GetSize(), wxSize(800, 600));
  // A request below the minimum is raised to 700 by 480 in both directions.
  w.SetSize(300, 200);
  EXPECT_EQ(w.GetSize(), wxSize(700, 480)) << "cannot be made smaller than its minimum";
}

// Records which handler each event reaches.
class RecordingWindow : public MainDialogBaseClass {
 public:
  // Built without a parent, like every window in these tests.
  RecordingWindow() : MainDialogBaseClass(nullptr) {}
  // Handler names in the order their events arrived.
  std::vector<std::string> calls;

 protected:
  // Each override only records its name. None calls the base handler or skips the event, so no
  // real action runs while the controls are fired.
  void Record(const char* name) { calls.push_back(name); }
  // Recording the close replaces the window's own close handling, so the control events that
  // follow still reach a live window.
  void OnCloseWindow(wxCloseEvent&) override { Record("OnCloseWindow"); }
  void OnEnableTranslation(wxCommandEvent&) override { Record("OnEnableTranslation"); }
  void OnHideOriginalMessages(wxCommandEvent&) override { Record("OnHideOriginalMessages"); }
  void OnShowFlags(wxCommandEvent&) override { Record("OnShowFlags"); }
  void OnShowTranslit(wxCommandEvent&) override { Record("OnShowTranslit"); }
  void OnTranslateIncoming(wxCommandEvent&) override { Record("OnTranslateIncoming"); }
  void OnLearningMode(wxCommandEvent&) override { Record("OnLearningMode"); }
  void OnGreetingType(wxCommandEvent&) override { Record("OnGreetingType"); }
  void OnGreetingText(wxCommandEvent&) override { Record("OnGreetingText"); }
  void OnSendGreeting(wxCommandEvent&) override { Record("OnSendGreeting"); }
  void OnFunArtMessage(wxCommandEvent&) override { Record("OnFunArtMessage"); }
  void OnSendFunArt(wxCommandEvent&) override { Record("OnSendFunArt"); }
  void OnRobotAdd(wxCommandEvent&) override { Record("OnRobotAdd"); }
  void OnRobotAddAll(wxCommandEvent&) override { Record("OnRobotAddAll"); }
  void OnEnableRobot(wxCommandEvent&) override { Record("OnEnableRobot"); }
  void OnRobotRemove(wxCommandEvent&) override { Record("OnRobotRemove"); }
  void OnRobotRemoveAll(wxCommandEvent&) override { Record("OnRobotRemoveAll"); }
  void OnRobotId(wxCommandEvent&) override { Record("OnRobotId"); }
  void OnRandomRobotId(wxCommandEvent&) override { Record("OnRandomRobotId"); }
  void OnRobotTranslateAnswer(wxCommandEvent&) override { Record("OnRobotTranslateAnswer"); }
  void OnRobotDelayAnswer(wxCommandEvent&) override { Record("OnRobotDelayAnswer"); }
  void OnRobotNonEnglish(wxCommandEvent&) override { Record("OnRobotNonEnglish"); }
  void OnRobotResetDefaults(wxCommandEvent&) override { Record("OnRobotResetDefaults"); }
  void OnBroadcast(wxCommandEvent&) override { Record("OnBroadcast"); }
  void OnNarrator(wxCommandEvent&) override { Record("OnNarrator"); }
  void OnStopSpeech(wxCommandEvent&) override { Record("OnStopSpeech"); }
  void OnSpeechRate(wxCommandEvent&) override { Record("OnSpeechRate"); }
  void OnContactAdd(wxCommandEvent&) override { Record("OnContactAdd"); }
  void OnContactAddAll(wxCommandEvent&) override { Record("OnContactAddAll"); }
  void OnContactDoubleClick(wxCommandEvent&) override { Record("OnContactDoubleClick"); }
  void OnContactRemove(wxCommandEvent&) override { Record("OnContactRemove"); }
  void OnContactRemoveAll(wxCommandEvent&) override { Record("OnContactRemoveAll"); }
  void OnInterfaceLanguage(wxCommandEvent&) override { Record("OnInterfaceLanguage"); }
  void OnIntegrationMode(wxCommandEvent&) override { Record("OnIntegrationMode"); }
  void OnRunAtStartup(wxCommandEvent&) override { Record("OnRunAtStartup"); }
  void OnManualUpdateCheck(wxCommandEvent&) override { Record("OnManualUpdateCheck"); }
  void OnUseProxy(wxCommandEvent&) override { Record("OnUseProxy"); }
  void OnProxyAutoDetect(wxCommandEvent&) override { Record("OnProxyAutoDetect"); }
  void OnProxyApply(wxCommandEvent&) override { Record("OnProxyApply"); }
  void OnCheckForUpdate(wxCommandEvent&) override { Record("OnCheckForUpdate"); }
  void OnHomepage(wxCommandEvent&) override { Record("OnHomepage"); }
  void OnAbout(wxCommandEvent&) override { Record("OnAbout"); }
  void OnQuit(wxCommandEvent&) override { Record("OnQuit"); }
};

TEST(MainWindowHandlers, EachControlEventReachesItsOwnHandler) {
  RecordingWindow w;
  // A vetoable close event, sent through the window's own handler chain before any control event,
  // so OnCloseWindow heads the expected list.
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, w.GetId());
  close.SetEventObject(&w);
  close.SetCanVeto(true);
  w.ProcessWindowEvent(close);
  // Each control with the event type it sends and the handler that must receive it, in firing
  // order.
  const struct {
    wxWindow* control;
    wxEventType type;
    const char* handler;
  } events[] = {
      {w.GetEnableTranslationCheck(), wxEVT_CHECKBOX, "OnEnableTranslation"},
      {w.GetHideOriginalCheck(), wxEVT_CHECKBOX, "OnHideOriginalMessages"},
      {w.GetShowFlagsCheck(), wxEVT_CHECKBOX, "OnShowFlags"},
      {w.GetShowTranslitCheck(), wxEVT_CHECKBOX, "OnShowTranslit"},
      {w.GetTranslateIncomingCheck(), wxEVT_CHECKBOX, "OnTranslateIncoming"},
      {w.GetLearningModeCheck(), wxEVT_CHECKBOX, "OnLearningMode"},
      {w.GetGreetingTypeCombo(), wxEVT_COMBOBOX, "OnGreetingType"},
      {w.GetGreetingTextCombo(), wxEVT_COMBOBOX, "OnGreetingText"},
      {w.GetSendGreetingButton(), wxEVT_BUTTON, "OnSendGreeting"},
      {w.GetFunArtMessageCombo(), wxEVT_COMBOBOX, "OnFunArtMessage"},
      {w.GetSendFunArtButton(), wxEVT_BUTTON, "OnSendFunArt"},
      {w.GetRobotAddButton(), wxEVT_BUTTON, "OnRobotAdd"},
      {w.GetRobotAddAllButton(), wxEVT_BUTTON, "OnRobotAddAll"},
      {w.GetEnableRobotCheck(), wxEVT_CHECKBOX, "OnEnableRobot"},
      {w.GetRobotRemoveButton(), wxEVT_BUTTON, "OnRobotRemove"},
      {w.GetRobotRemoveAllButton(), wxEVT_BUTTON, "OnRobotRemoveAll"},
      {w.GetRobotIdText(), wxEVT_TEXT, "OnRobotId"},
      {w.GetRandomRobotIdButton(), wxEVT_BUTTON, "OnRandomRobotId"},
      {w.GetRobotTranslateAnswerCheck(), wxEVT_CHECKBOX, "OnRobotTranslateAnswer"},
      {w.GetRobotDelayAnswerCheck(), wxEVT_CHECKBOX, "OnRobotDelayAnswer"},
      {w.GetRobotNonEnglishCheck(), wxEVT_CHECKBOX, "OnRobotNonEnglish"},
      {w.GetRobotResetDefaultsButton(), wxEVT_BUTTON, "OnRobotResetDefaults"},
      {w.GetBroadcastButton(), wxEVT_BUTTON, "OnBroadcast"},
      {w.GetNarratorList(), wxEVT_LISTBOX, "OnNarrator"},
      {w.GetStopSpeechButton(), wxEVT_BUTTON, "OnStopSpeech"},
      {w.GetSpeechRateCombo(), wxEVT_COMBOBOX, "OnSpeechRate"},
      {w.GetContactAddButton(), wxEVT_BUTTON, "OnContactAdd"},
      {w.GetContactAddAllButton(), wxEVT_BUTTON, "OnContactAddAll"},
      {w.GetContactLanguageList(), wxEVT_LIST_ITEM_ACTIVATED, "OnContactDoubleClick"},
      {w.GetContactRemoveButton(), wxEVT_BUTTON, "OnContactRemove"},
      {w.GetContactRemoveAllButton(), wxEVT_BUTTON, "OnContactRemoveAll"},
      {w.GetInterfaceLanguageCombo(), wxEVT_COMBOBOX, "OnInterfaceLanguage"},
      {w.GetIntegrationModeCombo(), wxEVT_COMBOBOX, "OnIntegrationMode"},
      {w.GetRunAtStartupCheck(), wxEVT_CHECKBOX, "OnRunAtStartup"},
      {w.GetManualUpdateCheck(), wxEVT_CHECKBOX, "OnManualUpdateCheck"},
      {w.GetUseProxyCheck(), wxEVT_CHECKBOX, "OnUseProxy"},
      {w.GetProxyAutoDetectButton(), wxEVT_BUTTON, "OnProxyAutoDetect"},
      {w.GetProxyApplyButton(), wxEVT_BUTTON, "OnProxyApply"},
      {w.GetCheckForUpdateButton(), wxEVT_BUTTON, "OnCheckForUpdate"},
      {w.GetHomepageButton(), wxEVT_BUTTON, "OnHomepage"},
      {w.GetAboutButton(), wxEVT_BUTTON, "OnAbout"},
      {w.GetQuitButton(), wxEVT_BUTTON, "OnQuit"},
  };
  std::vector<std::string> expected{"OnCloseWindow"};
  for (const auto& e : events) {
    // Fire raises the given event type on the control, and each event must add exactly its
    // handler's name.
    Fire(e.control, e.type);
    expected.push_back(e.handler);
  }
  // Comparing whole sequences catches a control that reaches the wrong handler, a second handler,
  // or none.
  EXPECT_EQ(w.calls, expected);

  // Events the window has no handler for reach none of these.
  Fire(w.GetTranslatorPicker(), wxEVT_COMBOBOX);
  Fire(w.GetProxyAddressText(), wxEVT_TEXT);
  EXPECT_EQ(w.calls.size(), expected.size());
}

}  // namespace

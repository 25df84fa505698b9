/*
 * Builds the main dialog's window: a vertical sizer holding a notebook of ten image-tabbed panels
 * above a bar of bitmap buttons, then binds each control's event to its virtual handler. The
 * constructor creates every panel first, hands each one to its page builder, and only then calls
 * ConnectHandlers, which dereferences the control pointers those builders set. kPages must follow
 * the Page enum's order, because one index selects the tab text, the tab image and the panel
 * passed to that page's builder. Built-in images are made ready before any of them is loaded,
 * either for tabs or for the bottom bar.
 */
#include "ui/main_dialog_base_class.h"

#include <wx/imaglist.h>
#include <wx/sizer.h>

#include "ui/builtin_images.h"

// RemoveMnemonics drops a single "&" and turns "&&" into "&", so "Fun&&Art" yields "Fun&Art" and
// "&Quit" yields "Quit".
wxString ui::TabText(const wxString& label) {
  // Tab texts are written like labels, but this toolkit shows a tab's text literally.
  return wxControl::RemoveMnemonics(label);
}

namespace {

// tabText is written like a label and is still untranslated; it goes through _() and TabText only
// when the page is added. image is a built-in image name.
struct PageSpec {
  const char* tabText;
  const char* image;
};

// Tab texts and images, in page order.
const PageSpec kPages[MainDialogBaseClass::kPageCount] = {
    {"Translation", "alpha"},      {"Greeting", "letter"},        {"Fun&&Art", "fun"},
    {"A.I. Robot", "robot"},       {"Mass message", "broadcast"}, {"Text to Speech", "speech"},
    {"Contacts Filter", "filter"}, {"Settings", "settings"},      {"Voice changer", "voice"},
    {"Recorder", "record"},
};

// Used both for the notebook's image list and for the bottom bar's buttons, so tab icons and
// button icons share one size.
const wxSize kTabImageSize(32, 32);

}  // namespace

MainDialogBaseClass::MainDialogBaseClass(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  // Must come before the tab loop and BuildBottomBar, which both call LoadBuiltInImage.
  ui::EnsureBuiltInImages();

  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  m_notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBK_DEFAULT);
  // The list starts empty, so the index returned by each Add equals the page index. The last
  // argument turns on masking.
  auto* images = new wxImageList(kTabImageSize.x, kTabImageSize.y, true);
  // AssignImageList hands ownership to the notebook, which deletes the list; nothing here frees
  // it.
  m_notebook->AssignImageList(images);
  // Proportion 1 gives the notebook all spare height, while the bottom bar, added later with 0,
  // keeps its natural height.
  top->Add(m_notebook, 1, wxALL | wxEXPAND, 5);

  // Plain pointers: each panel is owned by the notebook once AddPage runs.
  wxPanel* pages[kPageCount];
  for (int i = 0; i < kPageCount; ++i) {
    pages[i] = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    const int image = images->Add(ui::LoadBuiltInImage(kPages[i].image, kTabImageSize));
    // Set the text afterwards: adding and renaming a page treat "&" differently here.
    m_notebook->AddPage(pages[i], wxEmptyString, false, image);
    // Index i is the page just added, because the notebook started empty and pages are added in
    // order.
    m_notebook->SetPageText(i, ui::TabText(_(kPages[i].tabText)));
  }
  BuildTranslationPage(pages[kTranslationPage]);
  BuildGreetingPage(pages[kGreetingPage]);
  BuildFunArtPage(pages[kFunArtPage]);
  BuildRobotPage(pages[kRobotPage]);
  BuildMassMessagePage(pages[kMassMessagePage]);
  BuildSpeechPage(pages[kSpeechPage]);
  BuildContactsFilterPage(pages[kContactsFilterPage]);
  BuildSettingsPage(pages[kSettingsPage]);
  // The returned text is stored so a derived class can reach the message on these two pages.
  m_voiceChangerText = BuildNotImplementedPage(pages[kVoiceChangerPage]);
  m_recorderText = BuildNotImplementedPage(pages[kRecorderPage]);

  // Added after the notebook so it sits below it. There is no top border because the notebook
  // already has 5 pixels below.
  top->Add(BuildBottomBar(), 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 5);

  SetName(wxT("MainDialogBaseClass"));
  // wxID_NONE means no button id is triggered by Escape.
  SetEscapeId(wxID_NONE);  // Escape must not close the main window
  // The minimum equals the default size, 700 by 480, so the window cannot shrink below its
  // default.
  SetMinSize(wxSize(700, 480));
  SetSize(size);
  Centre(wxBOTH);

  // Must stay last: every m_ pointer it binds must already have been set by the builders above.
  ConnectHandlers();
}

// The stretch spacers on each side of the text share the spare height equally, which centres the
// text vertically.
wxStaticText* MainDialogBaseClass::BuildNotImplementedPage(wxPanel* page) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(column);
  auto* text = new wxStaticText(page, wxID_ANY, _("Sorry, this feature is not implemented yet..."),
                                wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
  column->AddStretchSpacer(1);
  column->Add(text, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  column->AddStretchSpacer(1);
  return text;
}

// Controls here are children of the dialog, not of a page. The stretch spacer pushes the four
// buttons to the right edge, away from the label.
wxBoxSizer* MainDialogBaseClass::BuildBottomBar() {
  auto* bar = new wxBoxSizer(wxHORIZONTAL);
  m_bottomBarLabel = new wxStaticText(this, wxID_ANY, _("Tessavo Varenth for Skype"));
  bar->Add(m_bottomBarLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  bar->AddStretchSpacer(1);
  // Creates a button with the tab-sized image and a tooltip, adds it to the bar with a 2-pixel
  // border, and returns it so the caller can keep the pointer.
  const auto button = [&](const char* image, const wxString& tip) {
    auto* b = new wxBitmapButton(this, wxID_ANY, ui::LoadBuiltInImage(image, kTabImageSize));
    b->SetToolTip(tip);
    bar->Add(b, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
    return b;
  };
  // Call order sets the buttons' left-to-right order.
  m_checkForUpdateButton = button("update", _("Check for update"));
  m_homepageButton = button("home", _("Homepage"));
  m_aboutButton = button("info", _("About..."));
  m_quitButton = button("exit", _("Quit"));
  return bar;
}

// Each Bind takes a pointer to a virtual member, so the call goes to the derived class's override
// when there is one.
void MainDialogBaseClass::ConnectHandlers() {
  using Self = MainDialogBaseClass;
  // Bound on the dialog itself, so it runs for every close request, including the title bar's
  // close button.
  Bind(wxEVT_CLOSE_WINDOW, &Self::OnCloseWindow, this);
  m_enableTranslationCheck->Bind(wxEVT_CHECKBOX, &Self::OnEnableTranslation, this);
  m_hideOriginalCheck->Bind(wxEVT_CHECKBOX, &Self::OnHideOriginalMessages, this);
  m_showFlagsCheck->Bind(wxEVT_CHECKBOX, &Self::OnShowFlags, this);
  m_showTranslitCheck->Bind(wxEVT_CHECKBOX, &Self::OnShowTranslit, this);
  m_translateIncomingCheck->Bind(wxEVT_CHECKBOX, &Self::OnTranslateIncoming, this);
  m_learningModeCheck->Bind(wxEVT_CHECKBOX, &Self::OnLearningMode, this);
  m_greetingTypeCombo->Bind(wxEVT_COMBOBOX, &Self::OnGreetingType, this);
  m_greetingTextCombo->Bind(wxEVT_COMBOBOX, &Self::OnGreetingText, this);
  m_sendGreetingButton->Bind(wxEVT_BUTTON, &Self::OnSendGreeting, this);
  m_funArtMessageCombo->Bind(wxEVT_COMBOBOX, &Self::OnFunArtMessage, this);
  m_sendFunArtButton->Bind(wxEVT_BUTTON, &Self::OnSendFunArt, this);
  m_robotAddButton->Bind(wxEVT_BUTTON, &Self::OnRobotAdd, this);
  m_robotAddAllButton->Bind(wxEVT_BUTTON, &Self::OnRobotAddAll, this);
  m_enableRobotCheck->Bind(wxEVT_CHECKBOX, &Self::OnEnableRobot, this);
  m_robotRemoveButton->Bind(wxEVT_BUTTON, &Self::OnRobotRemove, this);
  m_robotRemoveAllButton->Bind(wxEVT_BUTTON, &Self::OnRobotRemoveAll, this);
  // wxEVT_TEXT fires on every change to the text, including changes made by SetValue, not only on
  // user typing.
  m_robotIdText->Bind(wxEVT_TEXT, &Self::OnRobotId, this);
  m_randomRobotIdButton->Bind(wxEVT_BUTTON, &Self::OnRandomRobotId, this);
  m_robotTranslateAnswerCheck->Bind(wxEVT_CHECKBOX, &Self::OnRobotTranslateAnswer, this);
  m_robotDelayAnswerCheck->Bind(wxEVT_CHECKBOX, &Self::OnRobotDelayAnswer, this);
  m_robotNonEnglishCheck->Bind(wxEVT_CHECKBOX, &Self::OnRobotNonEnglish, this);
  m_robotResetDefaultsButton->Bind(wxEVT_BUTTON, &Self::OnRobotResetDefaults, this);
  m_broadcastButton->Bind(wxEVT_BUTTON, &Self::OnBroadcast, this);
  m_narratorList->Bind(wxEVT_LISTBOX, &Self::OnNarrator, this);
  m_stopSpeechButton->Bind(wxEVT_BUTTON, &Self::OnStopSpeech, this);
  m_speechRateCombo->Bind(wxEVT_COMBOBOX, &Self::OnSpeechRate, this);
  m_contactAddButton->Bind(wxEVT_BUTTON, &Self::OnContactAdd, this);
  m_contactAddAllButton->Bind(wxEVT_BUTTON, &Self::OnContactAddAll, this);
  // The list's own window gets the mouse, so a double click on a row arrives
  // as the row's activation.
  m_contactLanguageList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &Self::OnContactDoubleClick, this);
  m_contactRemoveButton->Bind(wxEVT_BUTTON, &Self::OnContactRemove, this);
  m_contactRemoveAllButton->Bind(wxEVT_BUTTON, &Self::OnContactRemoveAll, this);
  m_interfaceLanguageCombo->Bind(wxEVT_COMBOBOX, &Self::OnInterfaceLanguage, this);
  m_integrationModeCombo->Bind(wxEVT_COMBOBOX, &Self::OnIntegrationMode, this);
  m_runAtStartupCheck->Bind(wxEVT_CHECKBOX, &Self::OnRunAtStartup, this);
  m_manualUpdateCheck->Bind(wxEVT_CHECKBOX, &Self::OnManualUpdateCheck, this);
  m_useProxyCheck->Bind(wxEVT_CHECKBOX, &Self::OnUseProxy, this);
  m_proxyAutoDetectButton->Bind(wxEVT_BUTTON, &Self::OnProxyAutoDetect, this);
  m_proxyApplyButton->Bind(wxEVT_BUTTON, &Self::OnProxyApply, this);
  m_checkForUpdateButton->Bind(wxEVT_BUTTON, &Self::OnCheckForUpdate, this);
  m_homepageButton->Bind(wxEVT_BUTTON, &Self::OnHomepage, this);
  m_aboutButton->Bind(wxEVT_BUTTON, &Self::OnAbout, this);
  m_quitButton->Bind(wxEVT_BUTTON, &Self::OnQuit, this);
}

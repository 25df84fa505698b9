/*
 * Declares the dialog base class together with the Page indices, the getters for every control and
 * the protected pointer fields the builders fill. The Page values double as notebook page indices
 * and as indices into the page table in the source file, so kPageCount sizes that table and the
 * constructor's panel array. The pointers are set during construction and the getters return them
 * unchanged, so they are usable only once the constructor has returned. TabText is the one free
 * function; it turns label-style text into what a tab should show.
 */
#pragma once
// Layout of the main window: builds the whole control tree and routes every
// control event to a virtual handler that does nothing here. The working
// window derives from this class and overrides the handlers.

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/my_bitmap_combo_box.h"

namespace ui {
// The text a tab shows for a label-style text ("Fun&&Art" shows "Fun&Art").
wxString TabText(const wxString& label);
}  // namespace ui

// Every control is a child in the toolkit's window tree, so the parent deletes them and the class
// owns no memory itself.
class MainDialogBaseClass : public wxDialog {
 public:
  // The notebook's pages, in tab order.
  enum Page {
    // The values are consecutive from 0 and pages are added in this order, so each value is also
    // the page's notebook index.
    kTranslationPage,
    kGreetingPage,
    kFunArtPage,
    kRobotPage,
    kMassMessagePage,
    kSpeechPage,
    kContactsFilterPage,
    kSettingsPage,
    kVoiceChangerPage,
    kRecorderPage,
    // Not a page: it counts the ten values above and sizes the page table. A new page needs its
    // value placed before this one, an entry at the same position in kPages and a builder call in
    // the constructor.
    kPageCount
  };

  // The default size equals the minimum size set in the constructor. The style adds resizing and
  // the maximize and minimize boxes to the default dialog style.
  MainDialogBaseClass(wxWindow* parent, wxWindowID id = wxID_ANY,
                      const wxString& title = _("Tessavo Varenth for Skype"),
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(700, 480),
                      long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX |
                                   wxMINIMIZE_BOX);
  // Nothing to free: the child controls are destroyed by the window tree, not by this class.
  ~MainDialogBaseClass() override = default;

  wxNotebook* GetNotebook() { return m_notebook; }
  // The static_cast holds because every page the constructor adds is a wxPanel. page must be a
  // real page; kPageCount itself is not a valid index.
  wxPanel* GetPage(Page page) { return static_cast<wxPanel*>(m_notebook->GetPage(page)); }

  // Translation
  wxStaticBitmap* GetEnableTranslationImage() { return m_enableTranslationImage; }
  // Toggling it calls OnEnableTranslation.
  wxCheckBox* GetEnableTranslationCheck() { return m_enableTranslationCheck; }
  wxStaticBitmap* GetTranslatorRowImage() { return m_translatorRowImage; }
  wxStaticText* GetTranslatorLabel() { return m_translatorLabel; }
  // A read-only combo box whose items carry images.
  MyBitmapComboBox* GetTranslatorPicker() { return m_translatorPicker; }
  wxStaticText* GetSourceLanguageLabel() { return m_sourceLanguageLabel; }
  MyBitmapComboBox* GetSourceLanguagePicker() { return m_sourceLanguagePicker; }
  wxStaticText* GetTargetLanguageLabel() { return m_targetLanguageLabel; }
  MyBitmapComboBox* GetTargetLanguagePicker() { return m_targetLanguagePicker; }
  wxStaticBitmap* GetOutgoingOptionsImage() { return m_outgoingOptionsImage; }
  wxCheckBox* GetHideOriginalCheck() { return m_hideOriginalCheck; }
  wxCheckBox* GetShowFlagsCheck() { return m_showFlagsCheck; }
  wxCheckBox* GetShowTranslitCheck() { return m_showTranslitCheck; }
  wxStaticBitmap* GetIncomingImage() { return m_incomingImage; }
  wxCheckBox* GetTranslateIncomingCheck() { return m_translateIncomingCheck; }
  MyBitmapComboBox* GetIncomingLanguagePicker() { return m_incomingLanguagePicker; }
  wxCheckBox* GetLearningModeCheck() { return m_learningModeCheck; }
  // A wxRichTextCtrl of the kind LogPane takes to append entries to.
  wxRichTextCtrl* GetStatusDashboard() { return m_statusDashboard; }

  // Greeting
  wxComboBox* GetGreetingContactCombo() { return m_greetingContactCombo; }
  wxComboBox* GetGreetingTypeCombo() { return m_greetingTypeCombo; }
  // Picking an item calls OnGreetingText; picking in the type combo above calls OnGreetingType.
  wxComboBox* GetGreetingTextCombo() { return m_greetingTextCombo; }
  wxTextCtrl* GetGreetingMessageText() { return m_greetingMessageText; }
  wxButton* GetSendGreetingButton() { return m_sendGreetingButton; }

  // Fun&Art
  wxComboBox* GetFunArtContactCombo() { return m_funArtContactCombo; }
  wxStaticText* GetFunArtMessageLabel() { return m_funArtMessageLabel; }
  // Picking an item calls OnFunArtMessage.
  wxComboBox* GetFunArtMessageCombo() { return m_funArtMessageCombo; }
  wxTextCtrl* GetFunArtMessageText() { return m_funArtMessageText; }
  wxButton* GetSendFunArtButton() { return m_sendFunArtButton; }

  // A.I. Robot
  wxComboBox* GetRobotContactCombo() { return m_robotContactCombo; }
  wxButton* GetRobotAddButton() { return m_robotAddButton; }
  wxButton* GetRobotAddAllButton() { return m_robotAddAllButton; }
  wxStaticBitmap* GetEnableRobotImage() { return m_enableRobotImage; }
  wxCheckBox* GetEnableRobotCheck() { return m_enableRobotCheck; }
  // Has no handler bound; changes to it are seen only through the add and remove buttons'
  // handlers.
  wxListBox* GetRobotUserList() { return m_robotUserList; }
  wxButton* GetRobotRemoveButton() { return m_robotRemoveButton; }
  wxButton* GetRobotRemoveAllButton() { return m_robotRemoveAllButton; }
  // Each edit calls OnRobotId, including edits made from code with SetValue.
  wxTextCtrl* GetRobotIdText() { return m_robotIdText; }
  wxButton* GetRandomRobotIdButton() { return m_randomRobotIdButton; }
  wxStaticText* GetRobotHelpText() { return m_robotHelpText; }
  wxCheckBox* GetRobotTranslateAnswerCheck() { return m_robotTranslateAnswerCheck; }
  wxCheckBox* GetRobotDelayAnswerCheck() { return m_robotDelayAnswerCheck; }
  wxCheckBox* GetRobotNonEnglishCheck() { return m_robotNonEnglishCheck; }
  wxButton* GetRobotResetDefaultsButton() { return m_robotResetDefaultsButton; }

  // Mass message
  wxComboBox* GetMassMessageGroupCombo() { return m_massMessageGroupCombo; }
  // A second rich text control, separate from the status dashboard.
  wxRichTextCtrl* GetMassMessageText() { return m_massMessageText; }
  wxStaticText* GetMassMessageHelpText() { return m_massMessageHelpText; }
  // No event is bound to the gauge.
  wxGauge* GetMassMessageGauge() { return m_massMessageGauge; }
  wxButton* GetBroadcastButton() { return m_broadcastButton; }

  // Text to Speech
  wxListBox* GetNarratorList() { return m_narratorList; }
  wxStaticText* GetSpeechHelpText() { return m_speechHelpText; }
  wxButton* GetStopSpeechButton() { return m_stopSpeechButton; }
  wxStaticText* GetSpeechRateLabel() { return m_speechRateLabel; }
  wxComboBox* GetSpeechRateCombo() { return m_speechRateCombo; }

  // Contacts Filter
  wxComboBox* GetContactFilterCombo() { return m_contactFilterCombo; }
  wxButton* GetContactAddButton() { return m_contactAddButton; }
  wxButton* GetContactAddAllButton() { return m_contactAddAllButton; }
  // Activating a row, by double click or Enter, calls OnContactDoubleClick.
  wxListCtrl* GetContactLanguageList() { return m_contactLanguageList; }
  wxButton* GetContactRemoveButton() { return m_contactRemoveButton; }
  wxButton* GetContactRemoveAllButton() { return m_contactRemoveAllButton; }

  // Settings
  wxStaticText* GetInterfaceLanguageLabel() { return m_interfaceLanguageLabel; }
  wxComboBox* GetInterfaceLanguageCombo() { return m_interfaceLanguageCombo; }
  wxComboBox* GetIntegrationModeCombo() { return m_integrationModeCombo; }
  wxCheckBox* GetRunAtStartupCheck() { return m_runAtStartupCheck; }
  wxCheckBox* GetManualUpdateCheck() { return m_manualUpdateCheck; }
  wxCheckBox* GetUseProxyCheck() { return m_useProxyCheck; }
  // Has no handler bound; its value is only read when another handler needs it.
  wxComboBox* GetProxyTypeCombo() { return m_proxyTypeCombo; }
  wxButton* GetProxyAutoDetectButton() { return m_proxyAutoDetectButton; }
  wxTextCtrl* GetProxyAddressText() { return m_proxyAddressText; }
  wxTextCtrl* GetProxyPortText() { return m_proxyPortText; }
  wxTextCtrl* GetProxyUserText() { return m_proxyUserText; }
  // Has no handler bound, like the other proxy fields; OnProxyApply is the bound event for this
  // group.
  wxTextCtrl* GetProxyPasswordText() { return m_proxyPasswordText; }
  wxButton* GetProxyApplyButton() { return m_proxyApplyButton; }

  // Voice changer and Recorder
  wxStaticText* GetVoiceChangerText() { return m_voiceChangerText; }
  wxStaticText* GetRecorderText() { return m_recorderText; }

  // Bottom bar
  wxStaticText* GetBottomBarLabel() { return m_bottomBarLabel; }
  wxBitmapButton* GetCheckForUpdateButton() { return m_checkForUpdateButton; }
  wxBitmapButton* GetHomepageButton() { return m_homepageButton; }
  wxBitmapButton* GetAboutButton() { return m_aboutButton; }
  // Clicking it calls OnQuit; by default the event is only skipped, so any closing is left to an
  // override.
  wxBitmapButton* GetQuitButton() { return m_quitButton; }

 protected:
  // One handler per control event, in the order they are connected. Each lets
  // the event go on to the toolkit's default processing.
  virtual void OnCloseWindow(wxCloseEvent& event) { event.Skip(); }
  // Each of these is bound in ConnectHandlers; an override that does not call Skip stops the event
  // there.
  virtual void OnEnableTranslation(wxCommandEvent& event) { event.Skip(); }
  virtual void OnHideOriginalMessages(wxCommandEvent& event) { event.Skip(); }
  virtual void OnShowFlags(wxCommandEvent& event) { event.Skip(); }
  virtual void OnShowTranslit(wxCommandEvent& event) { event.Skip(); }
  virtual void OnTranslateIncoming(wxCommandEvent& event) { event.Skip(); }
  virtual void OnLearningMode(wxCommandEvent& event) { event.Skip(); }
  virtual void OnGreetingType(wxCommandEvent& event) { event.Skip(); }
  virtual void OnGreetingText(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSendGreeting(wxCommandEvent& event) { event.Skip(); }
  virtual void OnFunArtMessage(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSendFunArt(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRobotAdd(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRobotAddAll(wxCommandEvent& event) { event.Skip(); }
  virtual void OnEnableRobot(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRobotRemove(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRobotRemoveAll(wxCommandEvent& event) { event.Skip(); }
  // Runs on every change to the robot id text, so an override runs once per keystroke as well as
  // on programmatic changes.
  virtual void OnRobotId(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRandomRobotId(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRobotTranslateAnswer(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRobotDelayAnswer(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRobotNonEnglish(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRobotResetDefaults(wxCommandEvent& event) { event.Skip(); }
  virtual void OnBroadcast(wxCommandEvent& event) { event.Skip(); }
  // A list box selection event, fired when the selected narrator changes.
  virtual void OnNarrator(wxCommandEvent& event) { event.Skip(); }
  virtual void OnStopSpeech(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSpeechRate(wxCommandEvent& event) { event.Skip(); }
  virtual void OnContactAdd(wxCommandEvent& event) { event.Skip(); }
  virtual void OnContactAddAll(wxCommandEvent& event) { event.Skip(); }
  // A row of the contact language list was double-clicked (or activated with Enter).
  virtual void OnContactDoubleClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnContactRemove(wxCommandEvent& event) { event.Skip(); }
  virtual void OnContactRemoveAll(wxCommandEvent& event) { event.Skip(); }
  // A combo box selection; how the interface language changes is left to an override.
  virtual void OnInterfaceLanguage(wxCommandEvent& event) { event.Skip(); }
  virtual void OnIntegrationMode(wxCommandEvent& event) { event.Skip(); }
  virtual void OnRunAtStartup(wxCommandEvent& event) { event.Skip(); }
  virtual void OnManualUpdateCheck(wxCommandEvent& event) { event.Skip(); }
  virtual void OnUseProxy(wxCommandEvent& event) { event.Skip(); }
  virtual void OnProxyAutoDetect(wxCommandEvent& event) { event.Skip(); }
  virtual void OnProxyApply(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCheckForUpdate(wxCommandEvent& event) { event.Skip(); }
  virtual void OnHomepage(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAbout(wxCommandEvent& event) { event.Skip(); }
  // Skipped by default, so the click goes on to the default handling.
  virtual void OnQuit(wxCommandEvent& event) { event.Skip(); }

  // Created in the constructor before any page; it is the parent of every page panel.
  wxNotebook* m_notebook;

  // Like every control pointer below, it is set during construction before ConnectHandlers
  // dereferences it, and it does not own the control.
  wxStaticBitmap* m_enableTranslationImage;
  wxCheckBox* m_enableTranslationCheck;
  wxStaticBitmap* m_translatorRowImage;
  wxStaticText* m_translatorLabel;
  MyBitmapComboBox* m_translatorPicker;
  wxStaticText* m_sourceLanguageLabel;
  MyBitmapComboBox* m_sourceLanguagePicker;
  wxStaticText* m_targetLanguageLabel;
  MyBitmapComboBox* m_targetLanguagePicker;
  wxStaticBitmap* m_outgoingOptionsImage;
  wxCheckBox* m_hideOriginalCheck;
  wxCheckBox* m_showFlagsCheck;
  wxCheckBox* m_showTranslitCheck;
  wxStaticBitmap* m_incomingImage;
  wxCheckBox* m_translateIncomingCheck;
  MyBitmapComboBox* m_incomingLanguagePicker;
  wxCheckBox* m_learningModeCheck;
  // Returned by GetStatusDashboard.
  wxRichTextCtrl* m_statusDashboard;

  wxComboBox* m_greetingContactCombo;
  wxComboBox* m_greetingTypeCombo;
  wxComboBox* m_greetingTextCombo;
  wxTextCtrl* m_greetingMessageText;
  wxButton* m_sendGreetingButton;

  wxComboBox* m_funArtContactCombo;
  wxStaticText* m_funArtMessageLabel;
  wxComboBox* m_funArtMessageCombo;
  wxTextCtrl* m_funArtMessageText;
  wxButton* m_sendFunArtButton;

  wxComboBox* m_robotContactCombo;
  wxButton* m_robotAddButton;
  wxButton* m_robotAddAllButton;
  wxStaticBitmap* m_enableRobotImage;
  wxCheckBox* m_enableRobotCheck;
  wxListBox* m_robotUserList;
  wxButton* m_robotRemoveButton;
  wxButton* m_robotRemoveAllButton;
  wxTextCtrl* m_robotIdText;
  wxButton* m_randomRobotIdButton;
  wxStaticText* m_robotHelpText;
  wxCheckBox* m_robotTranslateAnswerCheck;
  wxCheckBox* m_robotDelayAnswerCheck;
  wxCheckBox* m_robotNonEnglishCheck;
  wxButton* m_robotResetDefaultsButton;

  wxComboBox* m_massMessageGroupCombo;
  // A rich text control on the mass message page.
  wxRichTextCtrl* m_massMessageText;
  wxStaticText* m_massMessageHelpText;
  wxGauge* m_massMessageGauge;
  wxButton* m_broadcastButton;

  wxListBox* m_narratorList;
  wxStaticText* m_speechHelpText;
  wxButton* m_stopSpeechButton;
  wxStaticText* m_speechRateLabel;
  wxComboBox* m_speechRateCombo;

  wxComboBox* m_contactFilterCombo;
  wxButton* m_contactAddButton;
  wxButton* m_contactAddAllButton;
  wxListCtrl* m_contactLanguageList;
  wxButton* m_contactRemoveButton;
  wxButton* m_contactRemoveAllButton;

  wxStaticText* m_interfaceLanguageLabel;
  wxComboBox* m_interfaceLanguageCombo;
  wxComboBox* m_integrationModeCombo;
  wxCheckBox* m_runAtStartupCheck;
  wxCheckBox* m_manualUpdateCheck;
  wxCheckBox* m_useProxyCheck;
  wxComboBox* m_proxyTypeCombo;
  wxButton* m_proxyAutoDetectButton;
  wxTextCtrl* m_proxyAddressText;
  wxTextCtrl* m_proxyPortText;
  wxTextCtrl* m_proxyUserText;
  wxTextCtrl* m_proxyPasswordText;
  wxButton* m_proxyApplyButton;

  // Set in the constructor from BuildNotImplementedPage's return value.
  wxStaticText* m_voiceChangerText;
  wxStaticText* m_recorderText;

  // The label and the four buttons below are set by BuildBottomBar.
  wxStaticText* m_bottomBarLabel;
  wxBitmapButton* m_checkForUpdateButton;
  wxBitmapButton* m_homepageButton;
  wxBitmapButton* m_aboutButton;
  wxBitmapButton* m_quitButton;

 private:
  // Each builds one page's controls on `page` and lays them out.
  void BuildTranslationPage(wxPanel* page);
  // Each builder must run before ConnectHandlers, since it creates the controls that
  // ConnectHandlers binds.
  void BuildGreetingPage(wxPanel* page);
  void BuildFunArtPage(wxPanel* page);
  void BuildRobotPage(wxPanel* page);
  void BuildMassMessagePage(wxPanel* page);
  void BuildSpeechPage(wxPanel* page);
  void BuildContactsFilterPage(wxPanel* page);
  void BuildSettingsPage(wxPanel* page);
  // Returns the centred message so the constructor can store it.
  wxStaticText* BuildNotImplementedPage(wxPanel* page);
  // Returns the sizer without adding it anywhere; the constructor places it below the notebook.
  wxBoxSizer* BuildBottomBar();
  // Binds one event per control to its virtual handler; it must run after every builder.
  void ConnectHandlers();
};

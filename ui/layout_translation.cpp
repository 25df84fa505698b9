// The "Translation" page: outgoing and incoming translation options and the
// status dashboard.

#include <wx/sizer.h>
#include <wx/statbox.h>

#include "ui/layout_helpers.h"
#include "ui/main_dialog_base_class.h"

using namespace ui::layout;

void MainDialogBaseClass::BuildTranslationPage(wxPanel* page) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(column);

  auto* outgoing = new wxStaticBoxSizer(wxVERTICAL, page, _("Outgoing messages"));
  wxStaticBox* outgoingBox = outgoing->GetStaticBox();
  column->Add(outgoing, 0, wxALL | wxEXPAND, kBorder);

  auto* enableRow = new wxBoxSizer(wxHORIZONTAL);
  outgoing->Add(enableRow, 0, wxEXPAND);
  // Row markers are children of the static box, like the controls beside them.
  m_enableTranslationImage = Marker(outgoingBox, "on");
  AddToRow(enableRow, m_enableTranslationImage);
  m_enableTranslationCheck = new wxCheckBox(outgoingBox, wxID_ANY, _("Enable Translation"));
  AddToRow(enableRow, m_enableTranslationCheck);

  // The service and its two languages take two rows: with their flags and
  // longest names the three pickers do not fit one row of the narrowest window.
  auto* translatorRow = new wxBoxSizer(wxHORIZONTAL);
  outgoing->Add(translatorRow, 0, wxEXPAND);
  // Each marker is a 13-by-9 image loaded from the built-in images by name.
  m_translatorRowImage = Marker(outgoingBox, "arrows");
  AddToRow(translatorRow, m_translatorRowImage);
  m_translatorLabel = Label(outgoingBox, _("Translator"));
  AddToRow(translatorRow, m_translatorLabel);
  m_translatorPicker = new MyBitmapComboBox(outgoingBox, wxID_ANY);
  // A least width of 130 gives the picker a usable size while it is still empty; FitToItems can
  // widen it once it is filled.
  m_translatorPicker->SetMinSize(wxSize(kTranslatorPickerWidth, -1));
  AddToRow(translatorRow, m_translatorPicker);
  auto* languagesRow = new wxBoxSizer(wxHORIZONTAL);
  outgoing->Add(languagesRow, 0, wxEXPAND);
  // 13 + 2 × 5 = 23 pixels, the width of a marker plus the borders AddToRow puts on both its
  // sides, so "Input" lines up with "Translator" above.
  languagesRow->AddSpacer(kMarkerSize.x + 2 * kBorder);
  m_sourceLanguageLabel = Label(outgoingBox, _("Input"));
  AddToRow(languagesRow, m_sourceLanguageLabel);
  m_sourceLanguagePicker = new MyBitmapComboBox(outgoingBox, wxID_ANY);
  // The language pickers get the smaller least width of 120.
  m_sourceLanguagePicker->SetMinSize(wxSize(kLanguagePickerWidth, -1));
  AddToRow(languagesRow, m_sourceLanguagePicker);
  m_targetLanguageLabel = Label(outgoingBox, _("Output"));
  AddToRow(languagesRow, m_targetLanguageLabel);
  m_targetLanguagePicker = new MyBitmapComboBox(outgoingBox, wxID_ANY);
  m_targetLanguagePicker->SetMinSize(wxSize(kLanguagePickerWidth, -1));
  AddToRow(languagesRow, m_targetLanguagePicker);

  auto* optionsRow = new wxBoxSizer(wxHORIZONTAL);
  outgoing->Add(optionsRow, 0, wxEXPAND);
  m_outgoingOptionsImage = Marker(outgoingBox, "org");
  AddToRow(optionsRow, m_outgoingOptionsImage);
  // Stored as a member because RelabelWindow sets this check box to text 2.
  m_hideOriginalCheck = new wxCheckBox(outgoingBox, wxID_ANY, _("Hide Original Messages"));
  AddToRow(optionsRow, m_hideOriginalCheck);
  m_showFlagsCheck = new wxCheckBox(outgoingBox, wxID_ANY, _("Show translation flags"));
  AddToRow(optionsRow, m_showFlagsCheck);
  m_showTranslitCheck = new wxCheckBox(outgoingBox, wxID_ANY, _("Show transliteration ( Google )"));
  AddToRow(optionsRow, m_showTranslitCheck);

  auto* incoming = new wxStaticBoxSizer(wxVERTICAL, page, _("Incoming messages"));
  wxStaticBox* incomingBox = incoming->GetStaticBox();
  column->Add(incoming, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, kBorder);
  auto* incomingRow = new wxBoxSizer(wxHORIZONTAL);
  incoming->Add(incomingRow, 0, wxEXPAND);
  // The image name is passed as it stands; it must match a built-in image name.
  m_incomingImage = Marker(incomingBox, "incomming");
  AddToRow(incomingRow, m_incomingImage);
  m_translateIncomingCheck = new wxCheckBox(incomingBox, wxID_ANY, _("Translate Incoming Messages"));
  AddToRow(incomingRow, m_translateIncomingCheck);
  m_incomingLanguagePicker = new MyBitmapComboBox(incomingBox, wxID_ANY);
  m_incomingLanguagePicker->SetMinSize(wxSize(kLanguagePickerWidth, -1));
  AddToRow(incomingRow, m_incomingLanguagePicker);
  // Learning mode on a row of its own, under the check box: beside a picker
  // as wide as its longest language it does not fit the narrowest window.
  auto* learningRow = new wxBoxSizer(wxHORIZONTAL);
  incoming->Add(learningRow, 0, wxEXPAND);
  // The same 23-pixel indent lines the learning check box up with the check box in the row above.
  learningRow->AddSpacer(kMarkerSize.x + 2 * kBorder);
  m_learningModeCheck = new wxCheckBox(incomingBox, wxID_ANY, _("Learning mode ( Translate locally )"));
  AddToRow(learningRow, m_learningModeCheck);

  auto* dashboard = new wxStaticBoxSizer(wxVERTICAL, page, _("Status dashboard"));
  // Proportion 1: the dashboard takes all spare height of the page.
  column->Add(dashboard, 1, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, kBorder);
  m_statusDashboard = new wxRichTextCtrl(dashboard->GetStaticBox(), wxID_ANY, wxEmptyString,
                                         wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY);
  // A least height of 50 keeps some of the dashboard visible, since its default size gives no
  // height of its own.
  m_statusDashboard->SetMinSize(wxSize(-1, 50));
  dashboard->Add(m_statusDashboard, 1, wxALL | wxEXPAND, kBorder);
}

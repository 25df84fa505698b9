// The "Text to Speech" and "Contacts Filter" pages.

#include <wx/sizer.h>
#include <wx/statbox.h>

#include "ui/layout_helpers.h"
#include "ui/main_dialog_base_class.h"

using namespace ui::layout;

void MainDialogBaseClass::BuildSpeechPage(wxPanel* page) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(column);

  // Proportion 1: the narrator list takes the page's spare height; single selection allows one
  // narrator at a time.
  m_narratorList = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(-1, 60), 0, nullptr, wxLB_SINGLE);
  column->Add(m_narratorList, 1, wxALL | wxEXPAND, kBorder);
  m_speechHelpText = Label(page, _("With speech module you could listen to your incoming messages.\n"
                                   "To activate text-to-speach just select your favourite narrator."));
  // Stored as a member and added without a vertical border, just under the list.
  column->Add(m_speechHelpText, 0, wxLEFT | wxRIGHT, kBorder);
  m_stopSpeechButton = new wxButton(page, wxID_ANY, _("Stop Active Speech"));
  column->Add(m_stopSpeechButton, 0, wxALL, kBorder);

  // A horizontal box, so the label and picker sit on one row and are added straight to the box
  // sizer with AddToRow.
  auto* settings = new wxStaticBoxSizer(wxHORIZONTAL, page, _("Speech Settings"));
  wxStaticBox* settingsBox = settings->GetStaticBox();
  column->Add(settings, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, kBorder);
  // Stored as a member because RelabelWindow replaces it with text 44.
  m_speechRateLabel = Label(settingsBox, _("Set speech rate"));
  AddToRow(settings, m_speechRateLabel);
  // Created empty; FillSpeechRates supplies its seven items from the language texts.
  m_speechRateCombo = Choice(settingsBox, kContactComboWidth);
  AddToRow(settings, m_speechRateCombo);
}

void MainDialogBaseClass::BuildContactsFilterPage(wxPanel* page) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(column);

  auto* contactRow = new wxBoxSizer(wxHORIZONTAL);
  column->Add(contactRow, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, kBorder);
  AddToRow(contactRow, Label(page, _("Contact:")));
  // Sorted, like every contact picker.
  m_contactFilterCombo = Choice(page, kContactComboWidth, {}, true);
  AddToRow(contactRow, m_contactFilterCombo);
  m_contactAddButton = new wxButton(page, wxID_ANY, _("Add"));
  AddToRow(contactRow, m_contactAddButton);
  m_contactAddAllButton = new wxButton(page, wxID_ANY, _("Add all"));
  AddToRow(contactRow, m_contactAddAllButton);

  auto* languages = new wxStaticBoxSizer(wxVERTICAL, page, _("Set active translation language per contact"));
  wxStaticBox* languagesBox = languages->GetStaticBox();
  column->Add(languages, 1, wxALL | wxEXPAND, kBorder);
  // Report mode with single selection and ascending sort; no columns are added here.
  m_contactLanguageList = new wxListCtrl(languagesBox, wxID_ANY, wxDefaultPosition, wxSize(-1, 60),
                                         wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_SORT_ASCENDING);
  languages->Add(m_contactLanguageList, 1, wxALL | wxEXPAND, kBorder);
  // The hint is not stored, so RelabelWindow cannot relabel it.
  languages->Add(Label(languagesBox, _("Double click to edit user settings")), 0, wxLEFT | wxRIGHT, kBorder);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  languages->Add(buttons, 0, wxEXPAND);
  m_contactRemoveButton = new wxButton(languagesBox, wxID_ANY, _("Remove"));
  AddToRow(buttons, m_contactRemoveButton);
  m_contactRemoveAllButton = new wxButton(languagesBox, wxID_ANY, _("Remove All"));
  AddToRow(buttons, m_contactRemoveAllButton);
}

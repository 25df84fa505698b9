/*
 * Builds the contact-language dialog and fills it for one contact. The base lays out a labelled
 * box holding the contact name and a read-only language picker above an Apply button, and binds
 * Apply to a virtual handler. ContactFilterDialog fills the picker from the contact language
 * table, preselects the stored code, and on Apply records the chosen row and closes.
 */
#include "ui/contact_filter_dialog.h"

#include <wx/sizer.h>
#include <wx/statbox.h>

#include "translate/contact_languages.h"
#include "ui/builtin_images.h"

ContactFilterDialogBaseClass::ContactFilterDialogBaseClass(wxWindow* parent, wxWindowID id,
                                                           const wxString& title, const wxPoint& pos,
                                                           const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  ui::EnsureBuiltInImages();

  auto* column = new wxBoxSizer(wxVERTICAL);
  SetSizer(column);

  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Set default contact language"));
  wxStaticBox* boxWindow = box->GetStaticBox();
  column->Add(box, 1, wxALL | wxEXPAND, 5);
  // Two columns of labels and values; column 1 takes the spare width, so the name and the picker
  // stretch with the dialog.
  auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
  grid->AddGrowableCol(1);
  box->Add(grid, 0, wxEXPAND);
  grid->Add(new wxStaticText(boxWindow, wxID_ANY, _("Contact:")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  // A long contact name is cut with an ellipsis instead of widening the dialog.
  m_contactLabel = new wxStaticText(boxWindow, wxID_ANY, _("Contact"), wxDefaultPosition, wxDefaultSize,
                                    wxST_ELLIPSIZE_END);
  // The small minimum lets the ellipsized name shrink instead of holding the column at its full
  // text width.
  m_contactLabel->SetMinSize(wxSize(60, -1));
  grid->Add(m_contactLabel, 0, wxALL | wxEXPAND, 5);
  grid->Add(new wxStaticText(boxWindow, wxID_ANY, _("Language:")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_languageCombo = new wxComboBox(boxWindow, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                   nullptr, wxCB_DROPDOWN | wxCB_READONLY);
  grid->Add(m_languageCombo, 0, wxALL | wxEXPAND, 5);

  m_applyButton = new wxButton(this, wxID_ANY, _("Apply"));
  column->Add(m_applyButton, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, 5);

  SetName(wxT("ContactFilterDialogBaseClass"));
  SetMinSize(size);
  SetSize(size);
  column->Fit(this);
  if (GetParent())
    CentreOnParent(wxBOTH);
  else
    CentreOnScreen(wxBOTH);

  m_applyButton->Bind(wxEVT_BUTTON, &ContactFilterDialogBaseClass::OnApply, this);
}

ContactFilterDialog::ContactFilterDialog(wxWindow* parent) : ContactFilterDialogBaseClass(parent) {}

void ContactFilterDialog::SetContact(const wxString& label, std::wstring_view code) {
  m_contactLabel->SetLabelText(label);  // a name's "&" is shown, not taken as a mnemonic
  m_languageCombo->Clear();
  // Picker rows follow the table's order, so a picker row is also the table row that
  // SelectedLanguage reports. The loop never stops early, so with duplicate codes the later row
  // wins.
  int selected = wxNOT_FOUND;
  int row = 0;
  for (const translate::ContactLanguage& language : translate::ContactLanguages()) {
    m_languageCombo->Append(wxString(language.name.data(), language.name.size()));
    if (language.code == code) selected = row;
    ++row;
  }
  // wxNOT_FOUND clears the selection when no code matched.
  m_languageCombo->SetSelection(selected);
  Layout();
}

void ContactFilterDialog::OnApply(wxCommandEvent&) {
  // Read before closing; wxNOT_FOUND is stored as is when nothing is selected.
  selectedLanguage = m_languageCombo->GetSelection();
  if (IsModal()) {
    EndModal(wxID_OK);
  } else {
    // Shown modelessly, the dialog still records wxID_OK as its return code before hiding.
    SetReturnCode(wxID_OK);
    Hide();
  }
}

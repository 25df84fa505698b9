// The "Settings" page: interface language, Skype integration and proxy.

#include <wx/sizer.h>
#include <wx/statbox.h>

#include "ui/layout_helpers.h"
#include "ui/main_dialog_base_class.h"

using namespace ui::layout;

void MainDialogBaseClass::BuildSettingsPage(wxPanel* page) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(column);

  auto* general = new wxStaticBoxSizer(wxVERTICAL, page, _("General"));
  wxStaticBox* generalBox = general->GetStaticBox();
  column->Add(general, 0, wxALL | wxEXPAND, kBorder);
  // A two-column grid with no growable column, so each label and picker pair forms one row at
  // natural widths.
  auto* generalGrid = new wxFlexGridSizer(0, 2, 0, 0);
  general->Add(generalGrid, 0, wxEXPAND);
  // Stored as a member because RelabelWindow replaces it with text 48.
  m_interfaceLanguageLabel = Label(generalBox, _("Interface Language :"));
  generalGrid->Add(m_interfaceLanguageLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
  m_interfaceLanguageCombo = Choice(generalBox, kContactComboWidth);
  generalGrid->Add(m_interfaceLanguageCombo, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
  generalGrid->Add(Label(generalBox, _("Skype integration mode :")), 0, wxALL | wxALIGN_CENTER_VERTICAL,
                   kBorder);
  wxArrayString modes;
  modes.Add(_("Edit message"));
  modes.Add(_("New message"));
  // Unsorted, so index 0 is "Edit message" and index 1 is "New message".
  m_integrationModeCombo = Choice(generalBox, kContactComboWidth, modes);
  generalGrid->Add(m_integrationModeCombo, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
  // The two options share a row, so that the page fits the window's smallest size.
  auto* optionsRow = new wxBoxSizer(wxHORIZONTAL);
  general->Add(optionsRow, 0, wxEXPAND);
  // Stored as a member because RelabelWindow sets its label to text 24.
  m_runAtStartupCheck = new wxCheckBox(generalBox, wxID_ANY, _("Run at system startup"));
  m_runAtStartupCheck->Disable();  // the program cannot install itself as a start-up item
  AddToRow(optionsRow, m_runAtStartupCheck);
  m_manualUpdateCheck = new wxCheckBox(generalBox, wxID_ANY, _("Manual update check"));
  AddToRow(optionsRow, m_manualUpdateCheck);

  auto* connection = new wxStaticBoxSizer(wxVERTICAL, page, _("Connection Settings"));
  wxStaticBox* connectionBox = connection->GetStaticBox();
  column->Add(connection, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, kBorder);
  m_useProxyCheck = new wxCheckBox(connectionBox, wxID_ANY, _("Use a proxy server"));
  connection->Add(m_useProxyCheck, 0, wxLEFT | wxRIGHT | wxTOP, kBorder);

  // Type, Address/Port and User/Pass share one grid so their fields line up.
  auto* grid = new wxFlexGridSizer(0, 4, 0, 0);
  // The columns are label, field, label, field. Columns 1 and 3 share spare width 2:1, so 90 extra
  // pixels give 60 to the first field and 30 to the second.
  grid->AddGrowableCol(1, 2);
  grid->AddGrowableCol(3, 1);
  connection->Add(grid, 0, wxEXPAND);
  // Both lambdas capture the grid by reference, so each call appends the next cell left to right
  // and wraps after four cells.
  const auto labelCell = [&](const wxString& text) {
    grid->Add(Label(connectionBox, text), 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
  };
  const auto fieldCell = [&](wxWindow* field) { grid->Add(field, 0, wxALL | wxEXPAND, kBorder); };

  wxArrayString types;
  types.Add(wxT("HTTP"));
  types.Add(wxT("SOCKS5"));
  types.Add(wxT("SOCKS4"));
  labelCell(_("Type:"));
  auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
  // The type row fills column 1, the first field cell, as a single cell.
  grid->Add(typeRow, 0, wxEXPAND);
  m_proxyTypeCombo = Choice(connectionBox, kContactComboWidth, types);
  AddToRow(typeRow, m_proxyTypeCombo);
  m_proxyAutoDetectButton = new wxButton(connectionBox, wxID_ANY, _("Auto-Detect"));
  m_proxyAutoDetectButton->SetToolTip(_("Try to detect your proxy settings"));
  m_proxyAutoDetectButton->Disable();  // there is no desktop-wide proxy setting to read
  AddToRow(typeRow, m_proxyAutoDetectButton);
  // Two empty cells fill columns 2 and 3 of the first row; without them "Address:" would land in
  // column 2 and every later cell would shift.
  grid->AddSpacer(0);
  grid->AddSpacer(0);

  labelCell(_("Address:"));
  m_proxyAddressText = new wxTextCtrl(connectionBox, wxID_ANY, wxEmptyString);
  fieldCell(m_proxyAddressText);
  labelCell(_("Port:"));
  // The Port and Pass fields start 60 pixels wide, but column 3 grows and they expand with it.
  m_proxyPortText = new wxTextCtrl(connectionBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(60, -1));
  fieldCell(m_proxyPortText);

  labelCell(_("User:"));
  m_proxyUserText = new wxTextCtrl(connectionBox, wxID_ANY, wxEmptyString);
  fieldCell(m_proxyUserText);
  labelCell(_("Pass:"));
  m_proxyPasswordText = new wxTextCtrl(connectionBox, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                       wxSize(60, -1), wxTE_PASSWORD);
  fieldCell(m_proxyPasswordText);

  m_proxyApplyButton = new wxButton(connectionBox, wxID_ANY, _("Apply"));
  // Added to the box below the grid, aligned right.
  connection->Add(m_proxyApplyButton, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, kBorder);
}

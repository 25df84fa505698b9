// The pages that send a message: "Greeting", "Fun&Art" and "Mass message".

#include <wx/sizer.h>

#include "ui/layout_helpers.h"
#include "ui/main_dialog_base_class.h"

using namespace ui::layout;

namespace {

// A two-column grid of "label: control" rows whose second column stretches.
wxFlexGridSizer* LabelledRows() {
  // Zero rows lets the grid grow as cells arrive; with two columns, each AddLabelled call fills
  // exactly one row.
  auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
  // Only the control column takes spare width, so the label column stays as wide as its widest
  // label.
  grid->AddGrowableCol(1);
  return grid;
}

void AddLabelled(wxFlexGridSizer* grid, wxWindow* label, wxWindow* control, bool stretch = false) {
  grid->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);
  // Both arms are made int so the conditional has one type to combine with wxALL. A stretched
  // control fills the growable column; otherwise it keeps its own width and is centred vertically.
  grid->Add(control, 0, wxALL | (stretch ? int{wxEXPAND} : int{wxALIGN_CENTER_VERTICAL}), kBorder);
}

// A larger font for the message boxes is set by the window after layout; the
// box only needs to take all spare height.
wxTextCtrl* MessageBox(wxWindow* parent, long extraStyle) {
  // The 60-pixel height is only a starting height; the callers give the box sizer proportion 1 so
  // it grows with the page.
  return new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 60),
                        wxTE_MULTILINE | extraStyle);
}

}  // namespace

void MainDialogBaseClass::BuildGreetingPage(wxPanel* page) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(column);
  auto* grid = LabelledRows();
  column->Add(grid, 0, wxALL | wxEXPAND, kBorder);
  // Contact pickers are sorted, so names stay in order however they are appended; the type picker
  // keeps insertion order.
  m_greetingContactCombo = Choice(page, kContactComboWidth, {}, true);
  AddLabelled(grid, Label(page, _("To:")), m_greetingContactCombo);
  m_greetingTypeCombo = Choice(page, kContactComboWidth);
  AddLabelled(grid, Label(page, _("Type:")), m_greetingTypeCombo);
  // Width -1 leaves the width to the grid, since this picker is added with stretch set.
  m_greetingTextCombo = Choice(page, -1);
  AddLabelled(grid, Label(page, _("Greeting:")), m_greetingTextCombo, true);

  m_greetingMessageText = MessageBox(page, 0);
  // Proportion 1 makes the message box the only item on the page that takes spare height; the side
  // borders are doubled to 10 pixels.
  column->Add(m_greetingMessageText, 1, wxLEFT | wxRIGHT | wxEXPAND, 2 * kBorder);
  m_sendGreetingButton = new wxButton(page, wxID_ANY, _("Send Message"));
  column->Add(m_sendGreetingButton, 0, wxALL | wxALIGN_RIGHT, 2 * kBorder);
}

void MainDialogBaseClass::BuildFunArtPage(wxPanel* page) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(column);
  auto* grid = LabelledRows();
  column->Add(grid, 0, wxALL | wxEXPAND, kBorder);
  m_funArtContactCombo = Choice(page, kContactComboWidth, {}, true);
  AddLabelled(grid, Label(page, _("To:")), m_funArtContactCombo);
  // The doubled ampersand shows as one "&", because a single one marks a keyboard mnemonic. The
  // label is kept as a member because RelabelWindow replaces it with text 14.
  m_funArtMessageLabel = Label(page, _("Fun&&Art Message:"));
  m_funArtMessageCombo = Choice(page, -1);
  AddLabelled(grid, m_funArtMessageLabel, m_funArtMessageCombo, true);

  // Read-only, so the user cannot type into the message on this page.
  m_funArtMessageText = MessageBox(page, wxTE_READONLY);
  column->Add(m_funArtMessageText, 1, wxLEFT | wxRIGHT | wxEXPAND, 2 * kBorder);
  m_sendFunArtButton = new wxButton(page, wxID_ANY, _("Send Message"));
  column->Add(m_sendFunArtButton, 0, wxALL | wxALIGN_RIGHT, 2 * kBorder);
}

void MainDialogBaseClass::BuildMassMessagePage(wxPanel* page) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(column);

  auto* groupRow = new wxBoxSizer(wxHORIZONTAL);
  column->Add(groupRow, 0, wxALL | wxEXPAND, kBorder);
  AddToRow(groupRow, Label(page, _("Send mass message to")));
  wxArrayString groups;
  groups.Add(_("All my friends"));
  groups.Add(_("Online friends"));
  // Unsorted, so the items keep their indices: 0 is all friends and 1 is online friends.
  m_massMessageGroupCombo = Choice(page, kContactComboWidth, groups);
  AddToRow(groupRow, m_massMessageGroupCombo);
  AddToRow(groupRow, Label(page, _("contact group")));

  // A rich text control here, not the plain MessageBox used by the other pages; like those, it
  // takes the spare height through proportion 1.
  m_massMessageText =
      new wxRichTextCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 60), wxTE_MULTILINE);
  column->Add(m_massMessageText, 1, wxLEFT | wxRIGHT | wxEXPAND, 2 * kBorder);

  m_massMessageHelpText =
      Label(page, _("\"<Contact>\" text will be replaced with real contact name ( ex. \"Hi, <Contact>!\" )\n"
                    "\"<FirstName>\" text will be replaced with contact first name\n"
                    "\"<LastName>\" text will be replaced with contact last name"));
  // The help text is stored as a member and keeps its three lines.
  column->Add(m_massMessageHelpText, 0, wxALL, 2 * kBorder);

  // Range 100, and it starts empty at 0.
  m_massMessageGauge = new wxGauge(page, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL);
  m_massMessageGauge->SetValue(0);
  column->Add(m_massMessageGauge, 0, wxLEFT | wxRIGHT | wxEXPAND, 2 * kBorder);
  m_broadcastButton = new wxButton(page, wxID_ANY, _("Broadcast"));
  column->Add(m_broadcastButton, 0, wxALL | wxALIGN_RIGHT, 2 * kBorder);
}

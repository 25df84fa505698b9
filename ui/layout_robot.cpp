// The "A.I. Robot" page: who the talk robot answers, and how.

#include <wx/sizer.h>
#include <wx/statbox.h>

#include "ui/layout_helpers.h"
#include "ui/main_dialog_base_class.h"

using namespace ui::layout;

void MainDialogBaseClass::BuildRobotPage(wxPanel* page) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(column);

  auto* userRow = new wxBoxSizer(wxHORIZONTAL);
  // No bottom border, so the enable row below sits close to this row.
  column->Add(userRow, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, kBorder);
  AddToRow(userRow, Label(page, _("User:")));
  // Sorted, like every contact picker.
  m_robotContactCombo = Choice(page, kContactComboWidth, {}, true);
  AddToRow(userRow, m_robotContactCombo);
  m_robotAddButton = new wxButton(page, wxID_ANY, _("Add"));
  AddToRow(userRow, m_robotAddButton);
  m_robotAddAllButton = new wxButton(page, wxID_ANY, _("Add all"));
  AddToRow(userRow, m_robotAddAllButton);

  auto* enableRow = new wxBoxSizer(wxHORIZONTAL);
  column->Add(enableRow, 0, wxLEFT | wxRIGHT | wxEXPAND, kBorder);
  // The marker is loaded at kMarkerSize, 13 by 9 pixels.
  m_enableRobotImage = Marker(page, "on");
  AddToRow(enableRow, m_enableRobotImage);
  m_enableRobotCheck = new wxCheckBox(page, wxID_ANY, _("Enable Robot"));
  AddToRow(enableRow, m_enableRobotCheck);

  // The list and buttons inside the box are created as children of the static box itself rather
  // than the page.
  auto* users = new wxStaticBoxSizer(wxHORIZONTAL, page, _("List of all users put in A.I. talk mode"));
  wxStaticBox* usersBox = users->GetStaticBox();
  // Proportion 1: the user list box takes the page's spare height, while the settings box below
  // keeps its natural height.
  column->Add(users, 1, wxLEFT | wxRIGHT | wxEXPAND, kBorder);
  // Sorted and single-selection, so the list is kept in name order and only one user is selected
  // at a time.
  m_robotUserList = new wxListBox(usersBox, wxID_ANY, wxDefaultPosition, wxSize(-1, 40), 0, nullptr,
                                  wxLB_SINGLE | wxLB_SORT);
  users->Add(m_robotUserList, 1, wxALL | wxEXPAND, kBorder);
  auto* userButtons = new wxBoxSizer(wxVERTICAL);
  users->Add(userButtons, 0, wxEXPAND);
  m_robotRemoveButton = new wxButton(usersBox, wxID_ANY, _("Remove"));
  userButtons->Add(m_robotRemoveButton, 0, wxALL | wxEXPAND, kBorder);
  m_robotRemoveAllButton = new wxButton(usersBox, wxID_ANY, _("Remove All"));
  // No top border, because Remove already has a bottom border; adding one would double the gap
  // between the buttons.
  userButtons->Add(m_robotRemoveAllButton, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, kBorder);

  auto* robot = new wxStaticBoxSizer(wxVERTICAL, page, _("Robot Settings"));
  wxStaticBox* robotBox = robot->GetStaticBox();
  column->Add(robot, 0, wxALL | wxEXPAND, kBorder);

  auto* idRow = new wxBoxSizer(wxHORIZONTAL);
  robot->Add(idRow, 0, wxEXPAND);
  AddToRow(idRow, Label(robotBox, _("Robot ID:")));
  // Fixed at 200 pixels wide, since the ID row is not stretched.
  m_robotIdText = new wxTextCtrl(robotBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(200, -1));
  AddToRow(idRow, m_robotIdText);
  m_randomRobotIdButton = new wxButton(robotBox, wxID_ANY, _("Random ID"));
  AddToRow(idRow, m_randomRobotIdButton);

  // Stored as a member and added without a vertical border, so it sits directly under the ID row.
  m_robotHelpText = Label(robotBox, _("Visit www.pandorabots.com to create and manage your own talk robot.\n"
                                      "Here you can assign your robot's ID."));
  robot->Add(m_robotHelpText, 0, wxLEFT | wxRIGHT, kBorder);

  // The options and "Reset Defaults" share their rows, so that the page fits
  // the window's smallest size.
  auto* optionsRow = new wxBoxSizer(wxHORIZONTAL);
  robot->Add(optionsRow, 0, wxEXPAND);
  auto* options = new wxBoxSizer(wxVERTICAL);
  // Proportion 1 gives the options column all the row's width, which pushes the button to the
  // right edge.
  optionsRow->Add(options, 1, wxEXPAND);
  m_robotTranslateAnswerCheck =
      new wxCheckBox(robotBox, wxID_ANY, _("Translate answer to detected language"));
  options->Add(m_robotTranslateAnswerCheck, 0, wxLEFT | wxRIGHT | wxTOP, kBorder);
  m_robotDelayAnswerCheck =
      new wxCheckBox(robotBox, wxID_ANY, _("Delay answer with random period ( 5-10 seconds )"));
  options->Add(m_robotDelayAnswerCheck, 0, wxLEFT | wxRIGHT | wxTOP, kBorder);
  m_robotNonEnglishCheck = new wxCheckBox(robotBox, wxID_ANY, _("Use Non-English talking robot"));
  options->Add(m_robotNonEnglishCheck, 0, wxALL, kBorder);
  m_robotResetDefaultsButton = new wxButton(robotBox, wxID_ANY, _("Reset Defaults"));
  // Bottom alignment lines the button up with the last check box instead of the first.
  optionsRow->Add(m_robotResetDefaultsButton, 0, wxALL | wxALIGN_BOTTOM, kBorder);
}

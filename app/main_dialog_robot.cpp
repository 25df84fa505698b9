// The "A.I. Robot" page: the robot user list and the robot's options.

#include <wx/msgdlg.h>

#include "app/control_values.h"
#include "app/main_dialog.h"
#include "settings/text_util.h"

using app_controls::DataIndex;
using app_controls::IndexData;
using app_controls::SelectedIndexData;

bool MainDialog::AddRobotUser(long contactIndex) {
  const skype::Contact* contact = ContactAt(contactIndex);
  if (contact == nullptr || contact->handle.empty() || !robotUsers.Add(contact->handle)) return false;
  m_robotUserList->Append(skype::ContactLabel(*contact), IndexData(contactIndex));
  return true;
}

void MainDialog::RebuildRobotUserList() {
  UpdateSettings([&](settings::Settings& s) { s.RobotUserList = robotUsers.ToText(); });
}

void MainDialog::OnRobotAdd(wxCommandEvent&) {
  if (AddRobotUser(SelectedIndexData(m_robotContactCombo))) RebuildRobotUserList();
}

void MainDialog::OnRobotAddAll(wxCommandEvent&) {
  bool added = false;
  for (std::size_t i = 0; i < shownContacts.size(); ++i) added |= AddRobotUser(static_cast<long>(i));
  if (added) RebuildRobotUserList();
}

void MainDialog::OnRobotRemove(wxCommandEvent&) {
  const int row = m_robotUserList->GetSelection();
  if (row == wxNOT_FOUND) {
    ShowMessage(interfaceTexts.Text(settings::text::kSelectItemFirst), wxMessageBoxCaptionStr);
    return;
  }
  const long contactIndex = DataIndex(m_robotUserList->GetClientData(static_cast<unsigned>(row)));
  m_robotUserList->Delete(static_cast<unsigned>(row));
  if (const skype::Contact* contact = ContactAt(contactIndex)) robotUsers.Remove(contact->handle);
  RebuildRobotUserList();
}

void MainDialog::OnRobotRemoveAll(wxCommandEvent&) {
  robotUsers.Clear();
  m_robotUserList->Clear();
  UpdateSettings([](settings::Settings& s) { s.RobotUserList.clear(); });
}

void MainDialog::OnEnableRobot(wxCommandEvent&) {
  SetFlag(&settings::Settings::EnableRobot, m_enableRobotCheck->IsChecked());
}

void MainDialog::OnRobotId(wxCommandEvent&) {
  const std::wstring text = m_robotIdText->GetValue().ToStdWstring();
  UpdateSettings([&](settings::Settings& s) { s.RobotID = settings::TrimTrailing(text); });
}

void MainDialog::OnRandomRobotId(wxCommandEvent&) {
  // The service may be slow or silent: the work thread asks it, and the chosen
  // bot arrives as a robot-settings event.
  engine->ChooseRandomRobotId();
}

void MainDialog::OnRobotSettingsChanged(wxCommandEvent&) {
  // A worker changed EnableRobot (the robot switched itself off) or RobotID
  // (a random bot); the settings hold the new values, so a later save keeps them.
  const settings::Settings s = engine->CurrentSettings();
  m_enableRobotCheck->SetValue(s.EnableRobot != 0);
  if (m_robotIdText->GetValue().ToStdWstring() != s.RobotID) m_robotIdText->ChangeValue(s.RobotID);
}

void MainDialog::OnRobotTranslateAnswer(wxCommandEvent&) {
  SetFlag(&settings::Settings::RobotTransAnswer, m_robotTranslateAnswerCheck->IsChecked());
}

void MainDialog::OnRobotDelayAnswer(wxCommandEvent&) {
  SetFlag(&settings::Settings::RobotDelayAnswer, m_robotDelayAnswerCheck->IsChecked());
}

void MainDialog::OnRobotNonEnglish(wxCommandEvent&) {
  SetFlag(&settings::Settings::RobotNonEnglishService, m_robotNonEnglishCheck->IsChecked());
}

void MainDialog::OnRobotResetDefaults(wxCommandEvent&) {
  m_robotIdText->SetValue(wxEmptyString);  // its change handler empties RobotID
  m_robotTranslateAnswerCheck->SetValue(false);
  m_robotDelayAnswerCheck->SetValue(false);
  m_robotNonEnglishCheck->SetValue(false);
  UpdateSettings([](settings::Settings& s) {
    s.RobotDelayAnswer = 0;
    s.RobotNonEnglishService = 0;
    s.RobotTransAnswer = 0;
  });
}

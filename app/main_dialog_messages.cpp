// The "Greeting", "Fun&Art", "Mass message" and "Text to Speech" pages.

#include "app/main_dialog.h"
#include "app/window_events.h"
#include "settings/localisation.h"
#include "speech/offline_voice.h"
#include "speech/voices.h"
#include "ui/catalogue_pages.h"

void MainDialog::FillCataloguePages() {
  wxCommandEvent handlerEvent;
  ui::FillFunArtChoice(m_funArtMessageCombo);
  m_funArtMessageCombo->SetSelection(0);
  OnFunArtMessage(handlerEvent);
  ui::FillGreetingTypes(m_greetingTypeCombo);
  m_greetingTypeCombo->SetSelection(0);
  OnGreetingType(handlerEvent);
}

void MainDialog::OnGreetingType(wxCommandEvent&) {
  if (!ui::FillGreetingChoice(m_greetingTextCombo, m_greetingTypeCombo->GetStringSelection())) return;
  if (m_greetingTextCombo->IsListEmpty()) return;
  m_greetingTextCombo->SetSelection(0);
  wxCommandEvent handlerEvent;
  OnGreetingText(handlerEvent);
}

void MainDialog::OnGreetingText(wxCommandEvent&) {
  ui::ShowGreeting(m_greetingMessageText, m_greetingTypeCombo->GetStringSelection(),
                   m_greetingTextCombo->GetSelection());
}

void MainDialog::OnFunArtMessage(wxCommandEvent&) {
  ui::ShowFunArt(m_funArtMessageText, m_funArtMessageCombo->GetSelection());
}

void MainDialog::OnBroadcast(wxCommandEvent&) {
  // Everything the mass message needs from the page is taken here, on the GUI
  // thread; the work thread never reads a control. The group's members and
  // their names are those of the last contact rebuild, which the picker
  // shows. A second press while the first is still waiting or running is
  // dropped by the work thread. The text stays in the box for another group.
  tools::MassMessage message;
  message.text = m_massMessageText->GetValue().ToStdWstring();
  const int selection = m_massMessageGroupCombo->GetSelection();
  if (selection >= 0 && static_cast<std::size_t>(selection) < groupPickerIndexes.size()) {
    const int group = groupPickerIndexes[static_cast<std::size_t>(selection)];
    if (group >= 0 && static_cast<std::size_t>(group) < shownGroups.size())
      message.members = shownGroups[static_cast<std::size_t>(group)].users;
  }
  message.contacts = shownContacts;
  engine->Broadcast(std::move(message));
}

void MainDialog::FillNarratorList(int selection) {
  m_narratorList->Clear();
  wxArrayString entries;
  for (const std::wstring& entry : speech::NarratorEntries(interfaceTexts.Text(settings::text::kNoNarrator),
                                                           speech::OfflineVoiceInstalled()))
    entries.Add(entry);
  m_narratorList->Append(entries);
  m_narratorList->SetSelection(speech::NarratorSelection(selection, m_narratorList->GetCount()));
}

void MainDialog::OnNarrator(wxCommandEvent&) {
  const int selection = m_narratorList->GetSelection();
  if (selection == wxNOT_FOUND) return;
  UpdateSettings([&](settings::Settings& s) { s.SpeechVoice = selection; });
  SaveNow();
  // Speech switched off: what is being read aloud, fetched or waiting stops too.
  if (selection == 0) engine->StopSpeech();
}

void MainDialog::OnStopSpeech(wxCommandEvent&) { engine->StopSpeech(); }

void MainDialog::OnSpeechRate(wxCommandEvent&) {
  const int selection = m_speechRateCombo->GetSelection();
  if (selection == wxNOT_FOUND) return;
  UpdateSettings([&](settings::Settings& s) { s.SpeechRate = selection; });
  SaveNow();
}

// The contact pickers: their rebuild after each contact refresh, the two
// send-to-contact buttons, and the "Contacts Filter" page's contact language
// list.

#include <wx/msgdlg.h>

#include <algorithm>

#include "app/control_values.h"
#include "app/main_dialog.h"
#include "app/window_events.h"
#include "tools/mass_message.h"
#include "translate/contact_languages.h"
#include "ui/layout_helpers.h"

using app_controls::IndexData;
using app_controls::SelectedIndexData;

namespace {

wxString Text(std::wstring_view text) { return wxString(text.data(), text.size()); }

}  // namespace

// Returns a pointer into shownContacts, or nullptr for a negative or past-the-end index. The
// pointer is only good until the next RebuildContactPickers replaces the table.
const skype::Contact* MainDialog::ContactAt(long index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= shownContacts.size()) return nullptr;
  return &shownContacts[static_cast<std::size_t>(index)];
}

// Whatever index SelectedIndexData reads from the picker is range-checked by ContactAt, so a value
// outside the table gives nullptr.
const skype::Contact* MainDialog::PickedContact(wxComboBox* picker) const {
  return ContactAt(SelectedIndexData(picker));
}

void MainDialog::OnContactsChanged(wxCommandEvent&) {
  // Once quitting is set, contact refreshes no longer touch the controls.
  if (quitting) return;
  RebuildContactPickers();
}

// Each picker and list item stores an index into shownContacts, not a handle. So every such
// control is cleared here before the table is replaced, and refilled from the new table, so no
// item keeps an index into the old one.
void MainDialog::RebuildContactPickers() {
  wxComboBox* const pickers[] = {m_greetingContactCombo, m_funArtContactCombo, m_robotContactCombo,
                                 m_contactFilterCombo};
  for (wxComboBox* picker : pickers) picker->Clear();
  m_robotUserList->Clear();
  m_contactLanguageList->DeleteAllItems();
  ShowStatus(_("Get conversation list..."));
  ShowStatus(_("Get contacts..."));

  // Assigning the table is what invalidates the old indexes. All controls that hold them were
  // emptied above.
  shownContacts = engine->Contacts();
  for (std::size_t i = 0; i < shownContacts.size(); ++i) {
    const wxString label = skype::ContactLabel(shownContacts[i]);
    for (wxComboBox* picker : pickers) picker->Append(label, IndexData(static_cast<long>(i)));
  }
  // The first contact is preselected so the pickers are not blank. An empty table leaves them with
  // no selection.
  if (!shownContacts.empty())
    for (wxComboBox* picker : pickers) picker->SetSelection(0);

  // Linear search by handle that returns -1 when the handle is absent. With duplicate handles the
  // first match wins.
  auto indexOf = [&](const std::wstring& handle) -> long {
    for (std::size_t i = 0; i < shownContacts.size(); ++i)
      if (shownContacts[i].handle == handle) return static_cast<long>(i);
    return -1;
  };
  // Entries for contacts the client no longer lists stay in the settings.
  for (const std::wstring& handle : robotUsers.Handles())
    if (const long i = indexOf(handle); i >= 0)
      m_robotUserList->Append(skype::ContactLabel(shownContacts[static_cast<std::size_t>(i)]), IndexData(i));
  // Rows follow the stored pair order. Column 1 shows the language name, and the row's data is the
  // contact's index, which ContactLanguageRow and the double-click and remove handlers read back.
  for (const auto& [handle, code] : contactLanguages.Pairs()) {
    const long i = indexOf(handle);
    if (i < 0) continue;
    const long row =
        m_contactLanguageList->InsertItem(m_contactLanguageList->GetItemCount(),
                                          skype::ContactLabel(shownContacts[static_cast<std::size_t>(i)]));
    m_contactLanguageList->SetItem(row, 1, Text(translate::ContactLanguageName(code)));
    m_contactLanguageList->SetItemData(row, i);
  }

  m_massMessageGroupCombo->Clear();
  groupPickerIndexes.clear();
  shownGroups = engine->Groups();
  // Each group picker entry keeps its group index in groupPickerIndexes at the same position.
  // OnBroadcast maps the selection through it into shownGroups, because picker positions need not
  // equal group positions.
  for (const skype::GroupPickerEntry& entry : skype::GroupPickerEntries(shownGroups)) {
    m_massMessageGroupCombo->Append(entry.label);
    groupPickerIndexes.push_back(entry.groupIndex);
  }
  if (!groupPickerIndexes.empty()) m_massMessageGroupCombo->SetSelection(0);
  for (wxComboBox* picker : pickers) ui::layout::FitToItems(picker, ui::layout::kContactComboWidth);
  ui::layout::FitToItems(m_massMessageGroupCombo, ui::layout::kContactComboWidth);
}

void MainDialog::OnLinkState(wxCommandEvent& event) {
  if (quitting) return;
  // The event's integer is read as a LinkState. kDisconnected changes nothing here.
  switch (static_cast<engine::LinkState>(event.GetInt())) {
    case engine::LinkState::kConnecting:
      ShowStatus(_("Connecting to Skype..."));
      engine->StatusShown();
      break;
    case engine::LinkState::kConnected:
      // The pickers were rebuilt just before, from the tables now in.
      ShowStatus(_("Connected to Skype!"));
      engine->StatusShown();
      AppendLogLine(_("Connected to Skype!"), true);
      break;
    case engine::LinkState::kDisconnected:
      break;
  }
}

void MainDialog::SendToContact(wxComboBox* picker, wxTextCtrl* textBox) {
  // If nothing is picked, or the index is stale, nothing is sent.
  const skype::Contact* contact = PickedContact(picker);
  if (contact == nullptr) return;
  const std::wstring text = tools::PrepareChatText(textBox->GetValue().ToStdWstring());
  // Not recorded as our own text here: that happens once, when the text is
  // written into the chat as it opens. A second copy would outlive its echo
  // and keep a later typed message that is part of it from being translated.
  engine->SendToContact(contact->handle, text);
}

void MainDialog::OnSendGreeting(wxCommandEvent&) {
  SendToContact(m_greetingContactCombo, m_greetingMessageText);
}

void MainDialog::OnSendFunArt(wxCommandEvent&) { SendToContact(m_funArtContactCombo, m_funArtMessageText); }

// --- Contacts Filter page.

bool MainDialog::AddContactLanguage(long contactIndex) {
  // Fails for a missing contact, an empty handle, or a handle already in the list (AddIfNew
  // returns false). A new row starts with the disabled language and is selected and scrolled into
  // view.
  const skype::Contact* contact = ContactAt(contactIndex);
  if (contact == nullptr || contact->handle.empty()) return false;
  if (!contactLanguages.AddIfNew(contact->handle, std::wstring(settings::kDisabledLanguage))) return false;
  const long row =
      m_contactLanguageList->InsertItem(m_contactLanguageList->GetItemCount(), skype::ContactLabel(*contact));
  m_contactLanguageList->SetItem(row, 1, Text(translate::ContactLanguageName(settings::kDisabledLanguage)));
  m_contactLanguageList->SetItemData(row, contactIndex);
  m_contactLanguageList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  m_contactLanguageList->EnsureVisible(row);
  return true;
}

void MainDialog::RebuildTranslateOnlyList() {
  // The whole pair list is written back as one text, so the stored order matches contactLanguages.
  UpdateSettings([&](settings::Settings& s) { s.TranslateOnlyList = contactLanguages.ToText(); });
}

// Adding rebuilds the stored text too: otherwise a contact added and then left
// alone would be missing from the settings file after quitting.
void MainDialog::OnContactAdd(wxCommandEvent&) {
  if (AddContactLanguage(SelectedIndexData(m_contactFilterCombo))) RebuildTranslateOnlyList();
}

void MainDialog::OnContactAddAll(wxCommandEvent&) {
  bool added = false;
  // The |= makes every contact get tried. The settings are written once, and only if at least one
  // was added.
  for (std::size_t i = 0; i < shownContacts.size(); ++i) added |= AddContactLanguage(static_cast<long>(i));
  if (added) RebuildTranslateOnlyList();
}

long MainDialog::ContactLanguageRow(const std::wstring& handle) const {
  for (long row = 0; row < m_contactLanguageList->GetItemCount(); ++row) {
    // Rows are matched through their stored index. A row whose index is stale is skipped, so the
    // result may be -1 even when a row was shown.
    const skype::Contact* contact = ContactAt(static_cast<long>(m_contactLanguageList->GetItemData(row)));
    if (contact != nullptr && contact->handle == handle) return row;
  }
  return -1;
}

void MainDialog::OnContactDoubleClick(wxCommandEvent&) {
  const long row = m_contactLanguageList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (row < 0) return;
  const skype::Contact* contact = ContactAt(static_cast<long>(m_contactLanguageList->GetItemData(row)));
  if (contact == nullptr) return;
  const std::wstring handle = contact->handle;
  const std::wstring* stored = contactLanguages.Find(handle);
  // A contact not yet in the list is offered an empty stored code.
  const int chosen = ChooseContactLanguage(skype::ContactLabel(*contact), stored ? *stored : std::wstring());
  // The dialog runs an event loop: a contact refresh may have rebuilt the
  // list (and the contact table) meanwhile, so the row is looked up again.
  const auto languages = translate::ContactLanguages();
  // A result outside the language table changes nothing, but the settings text is still rebuilt
  // below.
  if (chosen >= 0 && static_cast<std::size_t>(chosen) < languages.size()) {
    const translate::ContactLanguage& language = languages[static_cast<std::size_t>(chosen)];
    if (const long current = ContactLanguageRow(handle); current >= 0)
      m_contactLanguageList->SetItem(current, 1, Text(language.name));
    // If the handle was removed while the dialog was open, it is not added back. Only an existing
    // pair gets the new code.
    if (!handle.empty() && contactLanguages.Find(handle) != nullptr) {
      // Same place in the list: its order is what the file keeps.
      settings::ContactPairList changed;
      for (const auto& [key, value] : contactLanguages.Pairs())
        changed.AddIfNew(key, key == handle ? std::wstring(language.code) : value);
      contactLanguages = std::move(changed);
    }
  }
  // This runs on every path past the row check, including when nothing was chosen.
  RebuildTranslateOnlyList();
}

void MainDialog::OnContactRemove(wxCommandEvent&) {
  const long row = m_contactLanguageList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (row < 0) {
    ShowMessage(interfaceTexts.Text(settings::text::kSelectItemFirst), wxMessageBoxCaptionStr);
    return;
  }
  // The index is read before the row is deleted. If it is stale, the row disappears but the stored
  // pair stays.
  const long contactIndex = static_cast<long>(m_contactLanguageList->GetItemData(row));
  m_contactLanguageList->DeleteItem(row);
  if (const skype::Contact* contact = ContactAt(contactIndex)) contactLanguages.Remove(contact->handle);
  RebuildTranslateOnlyList();
}

void MainDialog::OnContactRemoveAll(wxCommandEvent&) {
  // This clears the list, the table and the stored text directly, without rebuilding from the now
  // empty list.
  contactLanguages.Clear();
  m_contactLanguageList->DeleteAllItems();
  UpdateSettings([](settings::Settings& s) { s.TranslateOnlyList.clear(); });
}

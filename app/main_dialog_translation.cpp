// The "Translation" page: outgoing and incoming options, the service picker
// and the three language pickers.

#include "app/control_values.h"
#include "app/main_dialog.h"
#include "translate/services.h"
#include "translate/translator_selection.h"
#include "ui/layout_helpers.h"

using app_controls::DataIndex;
using app_controls::IndexData;
using app_controls::LoadBmpQuietly;

namespace {

wxString Text(std::wstring_view text) { return wxString(text.data(), text.size()); }

}  // namespace

// Enables or disables the whole outgoing group together: the service picker, both language
// pickers, their three labels and the three display checkboxes.
void MainDialog::EnableOutgoingControls(bool enable) {
  for (wxWindow* control :
       std::initializer_list<wxWindow*>{m_translatorPicker, m_sourceLanguagePicker, m_targetLanguagePicker,
                                        m_hideOriginalCheck, m_showFlagsCheck, m_showTranslitCheck,
                                        m_translatorLabel, m_sourceLanguageLabel, m_targetLanguageLabel})
    control->Enable(enable);
}

void MainDialog::EnableIncomingControls(bool enable) {
  m_incomingLanguagePicker->Enable(enable);
  m_learningModeCheck->Enable(enable);
}

// The stored flag and the enabled state of the outgoing controls both follow the checkbox, so they
// cannot drift apart.
void MainDialog::OnEnableTranslation(wxCommandEvent&) {
  const bool on = m_enableTranslationCheck->IsChecked();
  SetFlag(&settings::Settings::EnableTranslation, on);
  EnableOutgoingControls(on);
}

void MainDialog::OnHideOriginalMessages(wxCommandEvent&) {
  SetFlag(&settings::Settings::HideOriginalMessages, m_hideOriginalCheck->IsChecked());
}

void MainDialog::OnShowFlags(wxCommandEvent&) {
  SetFlag(&settings::Settings::ShowFlags, m_showFlagsCheck->IsChecked());
}

void MainDialog::OnShowTranslit(wxCommandEvent&) {
  SetFlag(&settings::Settings::ShowTranslit, m_showTranslitCheck->IsChecked());
}

void MainDialog::OnTranslateIncoming(wxCommandEvent&) {
  const bool on = m_translateIncomingCheck->IsChecked();
  SetFlag(&settings::Settings::TranslateIncoming, on);
  EnableIncomingControls(on);
}

// The setting is stored inverted: a checked learning box writes false to TranslateInChat.
void MainDialog::OnLearningMode(wxCommandEvent&) {
  // Learning mode keeps incoming translations in the window only.
  SetFlag(&settings::Settings::TranslateInChat, !m_learningModeCheck->IsChecked());
}

// An unknown service number leaves everything untouched. Otherwise the number is saved first, and
// the settings are then read back, so source and target come from the stored values. sourceKey and
// targetKey are member pointers into Settings; a service without a targetKey gets an empty target.
void MainDialog::SelectTranslator(int number) {
  const translate::Service* service = translate::FindService(number);
  if (service == nullptr) return;
  UpdateSettings([&](settings::Settings& s) { s.Translator = number; });
  const settings::Settings s = engine->CurrentSettings();
  const std::wstring source = s.*(service->sourceKey);
  const std::wstring target = service->targetKey ? s.*(service->targetKey) : std::wstring();
  const bool offline = service->offline;
  if (offline) {
    // The languages are the installed pairs'. A choice of offline stays
    // offline even with nothing installed: the user may have made it for
    // privacy, so it is never swapped for a web service.
    languageLists = translate::OfflineLanguageLists(engine->OfflinePairs(), source);
    if (engine->OfflinePairs().empty()) {
      // Shown now rather than queued: the user sees it as the service is chosen.
      ShowStatus(Text(translate::kOfflineNotInstalled));
      engine->StatusShown();
    }
  } else if (auto lists = translate::LoadLanguageList(programFolder / service->listFile)) {
    languageLists = std::move(*lists);
  }  // a missing list file keeps the languages of the service before

  // The plan holds the picker selections as indices into languageLists, whether the Output picker
  // shows, an optional flag code and the input picker's width.
  translate::PickerPlan plan = translate::PlanPickers(languageLists, source, target);
  if (offline) {
    // Its Output picker stays, empty when nothing is installed.
    plan.showOutput = true;
    plan.inputWidth = translate::kNarrowInputWidth;
  }

  // The picker is rebuilt in the same order as languageLists.sources, because the plan's selection
  // index and OnSourceLanguagePicked both index that list by picker position.
  m_sourceLanguagePicker->Clear();
  for (const translate::LanguageEntry& entry : languageLists.sources)
    m_sourceLanguagePicker->Append(Text(entry.name), FlagImage(entry));
  if (plan.sourceSelection) m_sourceLanguagePicker->SetSelection(static_cast<int>(*plan.sourceSelection));
  FillTargetPicker(plan.targetSelection);
  m_targetLanguagePicker->Show(plan.showOutput);
  m_targetLanguageLabel->Show(plan.showOutput);
  // The flag code changes only when the plan supplies one; otherwise the previous flag stays.
  if (plan.flagCode) engine->SetFlagCode(*plan.flagCode);
  ui::layout::FitToItems(m_sourceLanguagePicker, plan.inputWidth);
}

// An entry without a flag code gets a null bitmap, so its picker item has no image. A code such as
// "de" loads flags/de.bmp from the program folder.
wxBitmap MainDialog::FlagImage(const translate::LanguageEntry& entry) const {
  if (entry.flagCode.empty()) return wxNullBitmap;
  return LoadBmpQuietly(programFolder / "flags" / (entry.flagCode + L".bmp"));
}

void MainDialog::FillTargetPicker(std::optional<std::size_t> selection) {
  m_targetLanguagePicker->Clear();
  for (const translate::LanguageEntry& entry : languageLists.targets)
    m_targetLanguagePicker->Append(Text(entry.name), FlagImage(entry));
  if (selection) m_targetLanguagePicker->SetSelection(static_cast<int>(*selection));
  ui::layout::FitToItems(m_targetLanguagePicker, ui::layout::kLanguagePickerWidth);
}

// Runs when an offline source changes. The targets are recomputed for that source, and the
// selection is the last target whose code equals the stored ApertiumToLang.
void MainDialog::RefillOfflineTargets(const std::wstring& source) {
  const settings::Settings s = engine->CurrentSettings();
  languageLists.targets = translate::OfflineLanguageLists(engine->OfflinePairs(), source).targets;
  std::optional<std::size_t> selection = translate::FindLastByCode(languageLists.targets, s.ApertiumToLang);
  // A target the new source does not reach would translate nothing: take the
  // first language it does reach instead (after the automatic entry).
  if (!selection && languageLists.targets.size() > 1) {
    selection = 1;
    const std::wstring code = languageLists.targets[1].code;
    UpdateSettings([&](settings::Settings& now) { now.ApertiumToLang = code; });
  }
  FillTargetPicker(selection);
  // The flag follows whichever target ends up selected. With no selection, the flag is left as it
  // was.
  if (selection) engine->SetFlagCode(languageLists.targets[*selection].flagCode);
}

// If incoming.dat cannot be loaded, the previously loaded list is reused. Each item carries its
// list index as client data, which OnIncomingLanguagePicked reads back instead of the position.
void MainDialog::FillIncomingLanguagePicker(const std::wstring& code) {
  if (auto list = translate::LoadIncomingLanguages(programFolder / "incoming.dat"))
    incomingLanguages = std::move(*list);
  m_incomingLanguagePicker->Clear();
  for (std::size_t i = 0; i < incomingLanguages.size(); ++i) {
    const translate::LanguageEntry& entry = incomingLanguages[i];
    m_incomingLanguagePicker->Append(Text(entry.name), FlagImage(entry), IndexData(static_cast<long>(i)));
  }
  if (auto found = translate::FindLastByCode(incomingLanguages, code))
    m_incomingLanguagePicker->SetSelection(static_cast<int>(*found));
  ui::layout::FitToItems(m_incomingLanguagePicker, ui::layout::kLanguagePickerWidth);
}

// Each item's client data holds the service number, so an item's position need not match its
// service number.
void MainDialog::OnTranslatorPicked(wxCommandEvent&) {
  const int selection = m_translatorPicker->GetSelection();
  if (selection == wxNOT_FOUND) return;
  SelectTranslator(
      static_cast<int>(DataIndex(m_translatorPicker->GetClientData(static_cast<unsigned>(selection)))));
}

// An unknown service or an out-of-range selection returns before anything is stored. The code is
// written into whichever Settings field the service's sourceKey names.
void MainDialog::OnSourceLanguagePicked(wxCommandEvent&) {
  const int selection = m_sourceLanguagePicker->GetSelection();
  const translate::Service* service = translate::FindService(engine->CurrentSettings().Translator);
  if (service == nullptr || selection < 0 ||
      static_cast<std::size_t>(selection) >= languageLists.sources.size())
    return;
  const translate::LanguageEntry& entry = languageLists.sources[static_cast<std::size_t>(selection)];
  UpdateSettings([&](settings::Settings& s) { s.*(service->sourceKey) = entry.code; });
  // An empty listFile marks the offline service here, matching SelectTranslator, which only reads
  // a list file for web services.
  if (service->listFile.empty()) {
    // Offline, what the Output picker offers depends on the source.
    RefillOfflineTargets(entry.code);
    return;
  }
  // A list without targets (language pairs) takes its flag from the pair.
  if (languageLists.targets.empty()) engine->SetFlagCode(entry.flagCode);
}

// The flag changes even for a service without a targetKey. Only a service that has one also stores
// the target code.
void MainDialog::OnTargetLanguagePicked(wxCommandEvent&) {
  const int selection = m_targetLanguagePicker->GetSelection();
  const translate::Service* service = translate::FindService(engine->CurrentSettings().Translator);
  if (service == nullptr || selection < 0 ||
      static_cast<std::size_t>(selection) >= languageLists.targets.size())
    return;
  const translate::LanguageEntry& entry = languageLists.targets[static_cast<std::size_t>(selection)];
  engine->SetFlagCode(entry.flagCode);
  if (service->targetKey)
    UpdateSettings([&](settings::Settings& s) { s.*(service->targetKey) = entry.code; });
}

// A negative index or one past the end of incomingLanguages is ignored, so a stale picker cannot
// write a wrong code.
void MainDialog::OnIncomingLanguagePicked(wxCommandEvent&) {
  const long index = app_controls::SelectedIndexData(m_incomingLanguagePicker);
  if (index < 0 || static_cast<std::size_t>(index) >= incomingLanguages.size()) return;
  UpdateSettings([&](settings::Settings& s) { s.TranslateIncomingLanguage = incomingLanguages[index].code; });
}

// Setting the controls from the loaded settings, and filling the pickers, at
// start-up. Values a hand-edited file may hold out of range start with the
// default choice instead.

#include <wx/app.h>

#include "app/control_values.h"
#include "app/main_dialog.h"
#include "app/window_events.h"
#include "net/proxy_settings.h"
#include "translate/service_clients.h"
#include "translate/services.h"
#include "ui/interface_language.h"
#include "ui/layout_helpers.h"

using app_controls::SelectValid;

void MainDialog::SetControlsFromSettings() {
  const settings::Settings defaults;
  settings::Settings s = engine->CurrentSettings();
  wxCommandEvent handlerEvent;

  m_showTranslitCheck->SetValue(s.ShowTranslit != 0);
  m_showFlagsCheck->SetValue(s.ShowFlags != 0);
  m_manualUpdateCheck->SetValue(s.ManualUpdateCheck != 0);
  m_translateIncomingCheck->SetValue(s.TranslateIncoming != 0);
  m_learningModeCheck->SetValue(s.TranslateInChat == 0);
  m_robotDelayAnswerCheck->SetValue(s.RobotDelayAnswer != 0);
  m_robotNonEnglishCheck->SetValue(s.RobotNonEnglishService != 0);
  // ChangeValue: the stored id is shown as it is, not re-trimmed by the handler.
  m_robotIdText->ChangeValue(s.RobotID);
  m_robotTranslateAnswerCheck->SetValue(s.RobotTransAnswer != 0);
  m_useProxyCheck->SetValue(s.ProxyEnable != 0);
  EnableProxyControls(s.ProxyEnable != 0);  // the clients get the proxy below, once its type is checked

  // The setting follows the choice shown, so that what the user sees is what
  // the program does.
  const int proxyType = SelectValid(m_proxyTypeCombo, s.ProxyType, defaults.ProxyType);
  m_proxyAddressText->ChangeValue(s.ProxyAddress);
  m_proxyPortText->ChangeValue(wxString::Format("%d", s.ProxyPort));
  m_proxyUserText->ChangeValue(s.ProxyUsername);
  m_proxyPasswordText->ChangeValue(s.ProxyPassword);
  m_runAtStartupCheck->Enable();
  m_runAtStartupCheck->SetValue(RunsAtStartup());
  m_proxyAutoDetectButton->Disable();

  const int integration = SelectValid(m_integrationModeCombo, s.SkypeIntegration, defaults.SkypeIntegration);
  UpdateSettings([&](settings::Settings& now) {
    if (proxyType >= 0) now.ProxyType = proxyType;
    if (integration >= 0) now.SkypeIntegration = integration;
  });
  engine->ApplyProxySettings();

  m_enableTranslationCheck->SetValue(s.EnableTranslation != 0);
  OnEnableTranslation(handlerEvent);
  m_hideOriginalCheck->SetValue(s.HideOriginalMessages != 0);
  m_enableRobotCheck->SetValue(s.EnableRobot != 0);
}

void MainDialog::FillPickers() {
  const settings::Settings s = engine->CurrentSettings();
  const std::filesystem::path languageDir = ui::LanguageDirectory(programFolder);
  interfaceLanguages = ui::ListInterfaceLanguages(m_interfaceLanguageCombo, languageDir, s.MenuLanguage);
  // Stored as the list spells it ("English" for "ENGLISH"; "AUTO DETECT" for
  // a language without a file), so the file says what the window shows.
  const std::wstring menuLanguage =
      ui::ApplyInterfaceLanguage(*this, interfaceTexts, interfaceLanguages, languageDir);
  UpdateSettings([&](settings::Settings& now) { now.MenuLanguage = menuLanguage; });

  m_translatorPicker->Clear();
  for (const translate::Service& service : translate::Services())
    m_translatorPicker->Append(wxString(service.label.data(), service.label.size()),
                               app_controls::LoadBmpQuietly(programFolder / "res" / service.imageFile),
                               app_controls::IndexData(static_cast<long>(service.translator)));
  const int translator =
      translate::FindService(s.Translator) ? s.Translator : settings::Settings{}.Translator;
  SelectValid(m_translatorPicker, translator, 0);
  ui::layout::FitToItems(m_translatorPicker, ui::layout::kTranslatorPickerWidth);
  SelectTranslator(translator);
  // The learning dictionary of a service comes with local translation.

  m_translatorPicker->Bind(wxEVT_COMBOBOX, &MainDialog::OnTranslatorPicked, this);
  m_sourceLanguagePicker->Bind(wxEVT_COMBOBOX, &MainDialog::OnSourceLanguagePicked, this);
  m_targetLanguagePicker->Bind(wxEVT_COMBOBOX, &MainDialog::OnTargetLanguagePicked, this);
  m_incomingLanguagePicker->Bind(wxEVT_COMBOBOX, &MainDialog::OnIncomingLanguagePicked, this);

  FillIncomingLanguagePicker(s.TranslateIncomingLanguage);
  wxCommandEvent handlerEvent;
  OnTranslateIncoming(handlerEvent);

  FillCataloguePages();
  ui::FillSpeechRates(m_speechRateCombo, interfaceTexts, s.SpeechRate);
  ui::layout::FitToItems(m_speechRateCombo, ui::layout::kContactComboWidth);
  ui::layout::FitToItems(m_interfaceLanguageCombo, ui::layout::kContactComboWidth);
  FillNarratorList(s.SpeechVoice);
}

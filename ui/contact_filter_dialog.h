#pragma once
// The dialog in which the user picks one contact's translation language.

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

#include <string_view>

class ContactFilterDialogBaseClass : public wxDialog {
 public:
  ContactFilterDialogBaseClass(wxWindow* parent, wxWindowID id = wxID_ANY,
                               const wxString& title = _("Filter Contact Settings"),
                               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(300, 200),
                               long style = wxDEFAULT_DIALOG_STYLE);
  ~ContactFilterDialogBaseClass() override = default;

  wxStaticText* GetContactLabel() { return m_contactLabel; }
  wxComboBox* GetLanguageCombo() { return m_languageCombo; }
  wxButton* GetApplyButton() { return m_applyButton; }

 protected:
  virtual void OnApply(wxCommandEvent& event) { event.Skip(); }

  wxStaticText* m_contactLabel;
  wxComboBox* m_languageCombo;
  wxButton* m_applyButton;
};

class ContactFilterDialog : public ContactFilterDialogBaseClass {
 public:
  explicit ContactFilterDialog(wxWindow* parent);

  // Shows `label` as the contact and offers every contact language, with the
  // last one whose code is exactly `code` selected (none when no code matches).
  void SetContact(const wxString& label, std::wstring_view code);

  // The row of the contact language table chosen with "Apply"; -1 when
  // "Apply" was pressed with nothing selected or was not pressed.
  int SelectedLanguage() const { return selectedLanguage; }

 protected:
  void OnApply(wxCommandEvent& event) override;

 private:
  int selectedLanguage = -1;
};

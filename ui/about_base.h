/*
 * Declares the About dialog in two layers. AboutBase creates the widgets and binds OK to a virtual
 * handler, which by default lets the event pass on. About derives from it to set its own header
 * and to close the dialog on OK.
 */
#pragma once
// Layout of the About dialog, and the dialog itself.

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

class AboutBase : public wxDialog {
 public:
  AboutBase(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = _("About Tessavo Varenth"),
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(370, 300),
            long style = wxDEFAULT_DIALOG_STYLE);
  ~AboutBase() override = default;

  wxStaticText* GetHeaderLabel() { return m_headerLabel; }
  wxStaticText* GetDescription() { return m_description; }
  wxStaticBitmap* GetImage() { return m_image; }
  wxButton* GetOkButton() { return m_okButton; }

 protected:
  // Bound in the constructor. Overrides replace this default, which only skips the event.
  virtual void OnOK(wxCommandEvent& event) { event.Skip(); }

  wxStaticText* m_headerLabel;
  wxStaticText* m_description;
  wxStaticBitmap* m_image;
  wxButton* m_okButton;
};

class About : public AboutBase {
 public:
  explicit About(wxWindow* parent);

 protected:
  void OnOK(wxCommandEvent& event) override;
};

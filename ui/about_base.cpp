/*
 * Lays out the About dialog: a text column with a bold header and a description, beside a column
 * holding a picture above an OK button. It then sizes and centres the dialog. About replaces the
 * header text after the base has built it, and handles OK by closing the dialog whether it was
 * shown modally or not.
 */
#include "ui/about_base.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include "ui/builtin_images.h"

AboutBase::AboutBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  // The images must be registered before LoadBuiltInImage below can find the picture.
  ui::EnsureBuiltInImages();

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(row);

  auto* text = new wxBoxSizer(wxVERTICAL);
  row->Add(text, 1, wxALL | wxEXPAND, 5);
  m_headerLabel = new wxStaticText(this, wxID_ANY, _("Tessavo Varenth for Skype v2.00"));
  wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  bold.SetWeight(wxFONTWEIGHT_BOLD);
  m_headerLabel->SetFont(bold);
  text->Add(m_headerLabel, 0, wxALL, 5);
  m_description = new wxStaticText(
      this, wxID_ANY,
      _("Standalone ultimate translation tool \n\nTranslation services:\n* Google\n* Bing Translate\n"
        "* Babylon\n* SysTran\n* Promt\n* Yandex\n\nA.I. powered by www.pandorabots.com"));
  text->Add(m_description, 1, wxALL | wxEXPAND, 5);

  auto* side = new wxBoxSizer(wxVERTICAL);
  row->Add(side, 0, wxALL | wxEXPAND, 5);
  // The fallback size gives a transparent 48 by 48 placeholder if the picture is missing, so the
  // layout keeps its shape.
  m_image = new wxStaticBitmap(this, wxID_ANY, ui::LoadBuiltInImage("fish", wxSize(48, 48)));
  side->Add(m_image, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  side->AddStretchSpacer(1);
  m_okButton = new wxButton(this, wxID_OK, _("OK"));
  m_okButton->SetDefault();
  side->Add(m_okButton, 0, wxALL, 5);

  SetName(wxT("AboutBase"));
  // The requested size is also the minimum, so Fit can grow the dialog past it but never shrink it
  // below it.
  SetMinSize(size);
  SetSize(size);
  row->Fit(this);
  if (GetParent())
    CentreOnParent(wxBOTH);
  else
    CentreOnScreen(wxBOTH);

  m_okButton->Bind(wxEVT_BUTTON, &AboutBase::OnOK, this);
}

About::About(wxWindow* parent) : AboutBase(parent) {
  // Layout runs again because the new header may need a different width.
  m_headerLabel->SetLabel(_("Tessavo for Skype v1.00 (Linux)"));
  Layout();
}

void About::OnOK(wxCommandEvent&) {
  if (IsModal())
    EndModal(wxID_OK);
  else
    Hide();
}

#pragma once
// Layout of the main window: builds the control tree and routes every control
// event to a virtual handler that does nothing here.

#include <wx/dialog.h>

class MainDialogBaseClass : public wxDialog {
 public:
  MainDialogBaseClass(wxWindow* parent, wxWindowID id = wxID_ANY,
                      const wxString& title = wxT("Tessavo Varenth for Skype"),
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(700, 480),
                      long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX |
                                   wxMINIMIZE_BOX);
  ~MainDialogBaseClass() override = default;
};

#include "ui/main_dialog_base_class.h"

MainDialogBaseClass::MainDialogBaseClass(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
  SetMinSize(wxSize(700, 480));
  Centre(wxBOTH);
}

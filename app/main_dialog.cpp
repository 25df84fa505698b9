#include "app/main_dialog.h"

MainDialog::MainDialog(wxWindow* parent) : MainDialogBaseClass(parent) {
  SetSize(wxSize(800, 600));
  Centre(wxBOTH);
}

#pragma once

#include "settings/localisation.h"
#include "ui/main_dialog_base_class.h"

// The main window. For now it shows the full layout with the interface texts
// of the saved (here: default) language; the handlers come later.
class MainDialog : public MainDialogBaseClass {
 public:
  explicit MainDialog(wxWindow* parent);

 private:
  settings::InterfaceLanguageList interfaceLanguages;
};

#pragma once

#include "ui/main_dialog_base_class.h"

class MainDialog : public MainDialogBaseClass {
 public:
  explicit MainDialog(wxWindow* parent);
};

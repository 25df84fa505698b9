#pragma once

#include <wx/app.h>

// The application object: shows the one main window modally; the process ends
// when its modal run is over.
class MainApp : public wxApp {
 public:
  bool OnInit() override;
};

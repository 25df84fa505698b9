#pragma once
// The widget side of the "Greeting" and "Fun&Art" pages: filling their
// pickers from the catalogue and showing the chosen text in a page's box.

#include <wx/combobox.h>
#include <wx/textctrl.h>

namespace ui {

// Empty `choice`, then list the picture names, or the greeting categories, in
// catalogue order.
void FillFunArtChoice(wxComboBox* choice);
void FillGreetingTypes(wxComboBox* choice);

// Lists the greetings of the category named exactly `category`, each by its
// first line. Returns false, leaving `choice` as it was, for any other name.
bool FillGreetingChoice(wxComboBox* choice, const wxString& category);

// Replace the text of `box` with the picture at `index`, or with greeting
// `index` of `category`. An index or category outside the catalogue leaves
// the box as it is.
void ShowFunArt(wxTextCtrl* box, int index);
void ShowGreeting(wxTextCtrl* box, const wxString& category, int index);

}  // namespace ui

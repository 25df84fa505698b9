#pragma once
// Small builders shared by the layout classes, so each page reads as a list
// of its controls.

#include <wx/arrstr.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

#include "ui/builtin_images.h"

namespace ui::layout {

inline constexpr int kBorder = 5;
// Width of every contact picker.
inline constexpr int kContactComboWidth = 170;
// Least widths of the translation service and language pickers.
inline constexpr int kTranslatorPickerWidth = 130;
inline constexpr int kLanguagePickerWidth = 120;
inline const wxSize kMarkerSize(13, 9);

inline wxStaticText* Label(wxWindow* parent, const wxString& text) {
  return new wxStaticText(parent, wxID_ANY, text);
}

// A small row marker image.
inline wxStaticBitmap* Marker(wxWindow* parent, const char* image) {
  return new wxStaticBitmap(parent, wxID_ANY, LoadBuiltInImage(image, kMarkerSize));
}

// A drop-down, read-only combo box; `sorted` keeps its items in order.
inline wxComboBox* Choice(wxWindow* parent, int width, const wxArrayString& items = {}, bool sorted = false) {
  return new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, -1), items,
                        wxCB_DROPDOWN | wxCB_READONLY | (sorted ? wxCB_SORT : 0));
}

// Adds `window` to a horizontal row, centred vertically.
inline void AddToRow(wxSizer* row, wxWindow* window, int proportion = 0, int flags = wxALL) {
  row->Add(window, proportion, flags | wxALIGN_CENTER_VERTICAL, kBorder);
}

// A picker filled after the layout was made: at least `minWidth` wide, and as
// wide as its image and longest item need, so nothing of them is cut. Lays
// its notebook page out again.
inline void FitToItems(wxWindow* picker, int minWidth) {
  picker->InvalidateBestSize();
  picker->SetMinSize(wxSize(std::max(minWidth, picker->GetBestSize().x), -1));
  wxWindow* page = picker;
  while (page->GetParent() != nullptr && dynamic_cast<wxNotebook*>(page->GetParent()) == nullptr)
    page = page->GetParent();
  page->Layout();
}

}  // namespace ui::layout

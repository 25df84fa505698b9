#pragma once
// Small builders shared by the layout classes, so each page reads as a list
// of its controls.

#include <wx/arrstr.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "ui/builtin_images.h"

namespace ui::layout {

inline constexpr int kBorder = 5;
// Width of every contact picker.
inline constexpr int kContactComboWidth = 170;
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

}  // namespace ui::layout

#pragma once

#include <wx/bmpcbox.h>

// A read-only combo box whose items carry a small image (services and
// languages). It adds no behaviour of its own.
class MyBitmapComboBox : public wxBitmapComboBox {
 public:
  MyBitmapComboBox(wxWindow* parent, wxWindowID id)
      : wxBitmapComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                         wxCB_READONLY) {}
};

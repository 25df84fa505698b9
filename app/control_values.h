#pragma once
// Small helpers for moving values between controls and settings, shared by
// the page files of the main window.

#include <wx/bitmap.h>
#include <wx/ctrlsub.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cstdint>
#include <filesystem>

namespace app_controls {

// Selects `index` when the control has such an item, else `fallback` (when it
// has that one); returns the index selected, or -1. Settings files can hold
// any number, and selecting a missing item is a toolkit assertion.
inline int SelectValid(wxItemContainer* control, int index, int fallback) {
  const int count = static_cast<int>(control->GetCount());
  const int chosen = index >= 0 && index < count ? index : fallback;
  if (chosen < 0 || chosen >= count) return -1;
  control->SetSelection(chosen);
  return chosen;
}

// Client data holding a plain index.
inline void* IndexData(long index) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(index)); }
inline long DataIndex(void* data) { return static_cast<long>(reinterpret_cast<std::intptr_t>(data)); }

// The index stored with the selected item, or -1 without a selection.
inline long SelectedIndexData(wxItemContainer* control) {
  const int selection = control->GetSelection();
  if (selection == wxNOT_FOUND || !control->HasClientUntypedData()) return -1;
  return DataIndex(control->GetClientData(static_cast<unsigned>(selection)));
}

// A BMP file beside the program; an invalid bitmap, without any message, when
// it is missing or unreadable: a missing picture must not stop anything.
inline wxBitmap LoadBmpQuietly(const std::filesystem::path& file) {
  if (!std::filesystem::is_regular_file(file)) return wxBitmap();
  wxLogNull quiet;
  wxBitmap bitmap;
  if (!bitmap.LoadFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_BMP)) return wxBitmap();
  return bitmap;
}

}  // namespace app_controls

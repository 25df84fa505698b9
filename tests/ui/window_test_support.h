#pragma once
// Helpers for tests that drive real windows.

#include <wx/app.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/window.h>

#include <functional>
#include <string>
#include <vector>

namespace window_test {

// Sends a command event of `type` from `control`, as a click or a change would.
inline void Fire(wxWindow* control, wxEventType type) {
  wxCommandEvent event(type, control->GetId());
  event.SetEventObject(control);
  control->ProcessWindowEvent(event);
}

inline void Click(wxButton* button) { Fire(button, wxEVT_BUTTON); }

// Runs `action` from inside the next event loop, e.g. the one a modal dialog runs.
inline void Later(std::function<void()> action) { wxTheApp->CallAfter(std::move(action)); }

// The pixels of a bitmap as RGBA bytes, for comparing two images.
inline std::vector<unsigned char> Pixels(const wxBitmap& bitmap) {
  wxImage image = bitmap.ConvertToImage();
  if (!image.HasAlpha()) image.InitAlpha();
  std::vector<unsigned char> bytes;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      bytes.insert(bytes.end(),
                   {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y), image.GetAlpha(x, y)});
  return bytes;
}

// The lines of a text control's value, without the empty one after the last break.
inline std::vector<std::string> Lines(const wxString& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text.utf8_string()) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Every window below `root`, depth first.
inline void Descendants(wxWindow* root, std::vector<wxWindow*>& out) {
  for (wxWindow* child : root->GetChildren()) {
    out.push_back(child);
    Descendants(child, out);
  }
}

}  // namespace window_test

#pragma once
// The program's built-in images, served by resource name through the XML
// resource system from the in-memory file system.

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>

namespace ui {

// Puts every built-in image and the resource document that names them into
// the in-memory file system and loads the document. Must run once per
// process; layouts call EnsureBuiltInImages() instead.
void RegisterBuiltInImages();

// Called by every layout constructor: on the first call in the process adds
// the bitmap resource handler and the image decoders the images need, then
// registers the images. Later calls do nothing. GUI thread only.
void EnsureBuiltInImages();

// How often RegisterBuiltInImages() has run in this process.
int BuiltInImageRegistrations();

// The image of that resource name; an invalid bitmap for an unknown name
// (silently: a missing picture must not stop a window from opening). The
// row markers come with their key colour made transparent.
wxBitmap LoadBuiltInImage(const wxString& name);

// Like LoadBuiltInImage, but an unknown name yields a transparent bitmap of
// `fallback` size, for places that cannot take an invalid bitmap.
wxBitmap LoadBuiltInImage(const wxString& name, const wxSize& fallback);

// The window icon from an image file of any supported format (ICO included);
// an invalid icon, without any message, when the file is missing or unreadable.
wxIcon LoadWindowIcon(const wxString& path);

}  // namespace ui

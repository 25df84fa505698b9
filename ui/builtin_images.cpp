/*
 * Serves the compiled-in images through the wxWidgets XML resource system. Each image's bytes
 * become a file in the in-memory file system, and a generated resource document lists one wxBitmap
 * object per image pointing at those files. Loading that document makes every image available by
 * resource name. EnsureBuiltInImages must run before any load; the loaders then return masked or
 * blank bitmaps without logging.
 */
#include "ui/builtin_images.h"

#include <wx/filefn.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/imagbmp.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/xrc/xh_bmp.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <string>

#include "ui/images/builtin_image_data.h"

namespace ui {
namespace {

const char kMemoryPrefix[] = "XRC_resource/wxcrafter_bitmaps$";
const char kDocumentName[] = "XRC_resource/wxcrafter_bitmaps$tessavo_images.xrc";
// An empty file used only to test whether the memory: scheme already has a handler.
const char kProbeName[] = "XRC_resource/dummy_file";
// The row markers are 24-bit bitmaps drawn on this colour, which stands for "transparent".
const wxColour kMarkerKeyColour(255, 0, 255);

int registrations = 0;  // GUI thread only

// Each table entry becomes one object whose content is wxcrafter_bitmaps$ plus the file name. That
// path is resolved against the document's own folder, XRC_resource/, so it matches kMemoryPrefix
// plus the file name the bytes were stored under.
std::string ResourceDocument() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.3.0.1\">\n";
  for (const BuiltInImageData& image : BuiltInImageTable())
    xml += std::string("  <object class=\"wxBitmap\" name=\"") + image.resourceName +
           "\">wxcrafter_bitmaps$" + image.fileName + "</object>\n";
  xml += "</resource>\n";
  return xml;
}

}  // namespace

void RegisterBuiltInImages() {
  // The memory file system may not be installed yet; probe it with an empty file.
  wxMemoryFSHandler::AddFile(kProbeName, wxString());
  {
    wxLogNull quiet;
    wxFileSystem files;
    std::unique_ptr<wxFSFile> probe(files.OpenFile(wxString("memory:") + kProbeName));
    // When no handler exists, the probe fails to open and one is installed. The wxLogNull above
    // keeps that failed open from showing an error.
    if (!probe) wxFileSystem::AddHandler(new wxMemoryFSHandler);
  }
  wxMemoryFSHandler::RemoveFile(kProbeName);

  for (const BuiltInImageData& image : BuiltInImageTable())
    wxMemoryFSHandler::AddFileWithMimeType(wxString(kMemoryPrefix) + image.fileName, image.bytes, image.size,
                                           image.mimeType);
  const std::string document = ResourceDocument();
  wxMemoryFSHandler::AddFileWithMimeType(kDocumentName, document.data(), document.size(), "text/xml");
  // The document is loaded only after every file it names exists.
  wxXmlResource::Get()->Load(wxString("memory:") + kDocumentName);
  ++registrations;
}

void EnsureBuiltInImages() {
  // The flag is set only after registration, so a second call skips both the handler setup and the
  // registration.
  static bool registered = false;
  if (registered) return;
  wxXmlResource::Get()->AddHandler(new wxBitmapXmlHandler);
  // The pictures are PNG and BMP; make sure they can be decoded even when the
  // application has not registered the decoders itself.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP)) wxImage::AddHandler(new wxBMPHandler);
  RegisterBuiltInImages();
  registered = true;
}

int BuiltInImageRegistrations() { return registrations; }

wxBitmap LoadBuiltInImage(const wxString& name) {
  wxBitmap bitmap;
  {
    wxLogNull quiet;
    bitmap = wxXmlResource::Get()->LoadBitmap(name);
  }
  // Only bitmaps without an alpha channel get the key-colour mask; bitmaps with alpha keep their
  // own transparency.
  if (bitmap.IsOk() && !bitmap.HasAlpha()) bitmap.SetMask(new wxMask(bitmap, kMarkerKeyColour));
  return bitmap;
}

wxBitmap LoadBuiltInImage(const wxString& name, const wxSize& fallback) {
  wxBitmap bitmap = LoadBuiltInImage(name);
  if (bitmap.IsOk()) return bitmap;
  wxImage blank(fallback);
  blank.InitAlpha();
  for (int y = 0; y < fallback.y; ++y)
    for (int x = 0; x < fallback.x; ++x) blank.SetAlpha(x, y, 0);
  return wxBitmap(blank);
}

wxIcon LoadWindowIcon(const wxString& path) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO)) wxImage::AddHandler(new wxICOHandler);
  wxLogNull quiet;
  wxIcon icon;
  // The file is only opened if it exists; either failure yields a fresh invalid icon.
  if (!wxFileExists(path) || !icon.LoadFile(path, wxBITMAP_TYPE_ANY)) return wxIcon();
  return icon;
}

}  // namespace ui

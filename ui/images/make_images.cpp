// Build-time generator of the built-in images.
//   make_images <generated .cpp> <window icon .ico> [<icon folder>]
// Draws every picture, writes the C++ source that compiles them into the
// program, and writes the window icon that ships beside the program. With an
// icon folder it also writes the desktop's icon in the usual sizes there, as
// tessavo-varenth-<size>.png.

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ui/images/drawings.h"

namespace {

using images::Bytes;
using images::Pixels;

struct Entry {
  const char* resourceName;
  const char* fileName;
  std::function<Pixels()> draw;
};

constexpr int kTab = 32;
// The sizes desktops look for in the hicolor theme (menus, docks, dialogs).
constexpr int kDesktopIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Registration order; the file name's extension decides the format.
std::vector<Entry> Entries() {
  return {
      {"alpha", "res_png_alpha.png", [] { return images::DrawTranslation(kTab); }},
      {"arrows", "res_arrows.bmp", images::DrawArrowsMarker},
      {"broadcast", "res_png_broadcast.png", [] { return images::DrawBroadcast(kTab); }},
      {"exit", "res_png_exit.png", [] { return images::DrawExit(kTab); }},
      {"filter", "res_png_filter.png", [] { return images::DrawFilter(kTab); }},
      {"fish", "res_png_fish.png", [] { return images::DrawFish(48); }},
      {"fun", "res_png_fun.png", [] { return images::DrawFunArt(kTab); }},
      {"home", "res_png_home.png", [] { return images::DrawHome(kTab); }},
      {"incomming", "res_incomming.bmp", images::DrawIncomingMarker},
      {"info", "res_png_info.png", [] { return images::DrawInfo(kTab); }},
      {"letter", "res_png_letter.png", [] { return images::DrawLetter(kTab); }},
      {"on", "res_on.bmp", images::DrawOnMarker},
      {"org", "res_org.bmp", images::DrawOriginalMarker},
      {"record", "res_png_record.png", [] { return images::DrawRecord(kTab); }},
      {"robot", "res_png_robot.png", [] { return images::DrawRobot(kTab); }},
      {"settings", "res_png_settings.png", [] { return images::DrawSettings(kTab); }},
      {"speech", "res_png_speech.png", [] { return images::DrawSpeech(kTab); }},
      {"update", "res_png_update.png", [] { return images::DrawUpdate(kTab); }},
      {"voice", "res_png_voice.png", [] { return images::DrawVoice(kTab); }},
  };
}

bool IsBmp(const std::string& fileName) { return fileName.size() > 4 && fileName.ends_with(".bmp"); }

void WriteByteArray(std::ostream& out, const std::string& name, const Bytes& bytes) {
  out << "const unsigned char " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02x,", bytes[i]);
    out << hex;
  }
  out << "\n};\n";
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: make_images <generated.cpp> <icon.ico> [<icon folder>]\n";
    return 2;
  }
  std::string source =
      "// Generated at build time by ui/images/make_images.cpp. Do not edit.\n"
      "#include \"ui/images/builtin_image_data.h\"\n\nnamespace ui {\nnamespace {\n\n";
  std::string table;
  const std::vector<Entry> entries = Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const Pixels pixels = e.draw();
    const bool bmp = IsBmp(e.fileName);
    const Bytes bytes = bmp ? images::EncodeBmp(pixels) : images::EncodePng(pixels);
    std::ostringstream array;
    const std::string name = "kImage" + std::to_string(i);
    WriteByteArray(array, name, bytes);
    source += array.str() + "\n";
    table += std::string("    {\"") + e.resourceName + "\", \"" + e.fileName + "\", \"" +
             (bmp ? "image/bmp" : "image/x-apple-ios-png") + "\", " + name + ", sizeof " + name + "},\n";
  }
  source +=
      "const BuiltInImageData kTable[] = {\n" + table +
      "};\n\n}  // namespace\n\n"
      "std::span<const BuiltInImageData> BuiltInImageTable() { return kTable; }\n\n}  // namespace ui\n";
  if (!WriteFile(argv[1], source)) {
    std::cerr << "make_images: cannot write " << argv[1] << "\n";
    return 1;
  }
  const Bytes icon = images::EncodeIco({images::DrawGlobe(16), images::DrawGlobe(32), images::DrawGlobe(48)});
  if (!WriteFile(argv[2], std::string(icon.begin(), icon.end()))) {
    std::cerr << "make_images: cannot write " << argv[2] << "\n";
    return 1;
  }
  if (argc == 4) {
    for (const int size : kDesktopIconSizes) {
      const Bytes png = images::EncodePng(images::DrawGlobe(size));
      const std::string path = std::string(argv[3]) + "/tessavo-varenth-" + std::to_string(size) + ".png";
      if (!WriteFile(path, std::string(png.begin(), png.end()))) {
        std::cerr << "make_images: cannot write " << path << "\n";
        return 1;
      }
    }
  }
  return 0;
}

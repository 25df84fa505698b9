// Renders the main window's ten pages, the About dialog and the contact
// language dialog to PNG files, so the window can be looked at without a
// desktop; then the ten pages again as a user sees them in use (in-use/):
// attached to the stand-in Skype client, the pickers filled, Google with
// AUTO -> German, incoming translation on, a few lines in the log. Runs on
// whatever X display DISPLAY names (scripts/screenshot starts a private Xvfb);
// TESSAVO_SOURCE_DIR names the source folder, where the stand-in lives.
//   tessavo_screenshots [folder] [--size WIDTHxHEIGHT] [--language NAME]

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/main_dialog.h"
#include "settings/settings.h"
#include "support/standin_skype.h"
#include "ui/about_base.h"
#include "ui/builtin_images.h"
#include "ui/catalogue_pages.h"
#include "ui/contact_filter_dialog.h"
#include "ui/interface_language.h"
#include "ui/main_dialog_base_class.h"

namespace {

// Lets the toolkit map, lay out and paint everything that is pending.
void Settle() {
  for (int i = 0; i < 25; ++i) {
    wxTheApp->Yield(true);
    wxMilliSleep(20);
  }
}

// Reads the window's rectangle back from the X server. The toolkit's screen
// device context may hand back an older frame, so ask the server directly.
wxImage GrabScreen(const wxRect& rect) {
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return {};
  const Window root = DefaultRootWindow(display.get());
  const auto destroy = [](XImage* image) { XDestroyImage(image); };
  std::unique_ptr<XImage, decltype(destroy)> shot(
      XGetImage(display.get(), root, rect.x, rect.y, static_cast<unsigned>(rect.width),
                static_cast<unsigned>(rect.height), AllPlanes, ZPixmap),
      destroy);
  if (!shot) return {};
  const auto channel = [](unsigned long pixel, unsigned long mask) {
    if (mask == 0) return static_cast<unsigned char>(0);
    int shift = 0;
    while (!(mask & 1)) mask >>= 1, ++shift;
    return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / mask);
  };
  wxImage image(rect.width, rect.height);
  for (int y = 0; y < rect.height; ++y)
    for (int x = 0; x < rect.width; ++x) {
      const unsigned long pixel = XGetPixel(shot.get(), x, y);
      image.SetRGB(x, y, channel(pixel, shot->red_mask), channel(pixel, shot->green_mask),
                   channel(pixel, shot->blue_mask));
    }
  return image;
}

bool Capture(wxWindow* window, const std::filesystem::path& file) {
  window->Raise();
  window->Update();
  Settle();
  const wxRect rect = window->GetScreenRect();
  const wxImage picture = GrabScreen(rect);
  const bool saved = picture.IsOk() && picture.SaveFile(wxString(file.native()), wxBITMAP_TYPE_PNG);
  std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "FAILED", file.c_str(), rect.width, rect.height);
  return saved;
}

const char* const kPageFiles[] = {"01-translation",   "02-greeting", "03-fun-art",         "04-robot",
                                  "05-mass-message",  "06-speech",   "07-contacts-filter", "08-settings",
                                  "09-voice-changer", "10-recorder"};

// The program's window, with the questions it would ask printed instead.
class InUseWindow : public MainDialog {
 public:
  using MainDialog::MainDialog;

 protected:
  bool ConfirmQuit() override { return true; }
  void ShowMessage(const wxString& text, const wxString&) override {
    std::fprintf(stderr, "message: %s\n", text.utf8_string().c_str());
  }
  int ChooseContactLanguage(const wxString&, const std::wstring&) override { return -1; }
  void OpenWebPage(const wxString&) override {}
};

// Handles events until `done` holds or `limit` passed.
bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(15)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    wxTheApp->Yield(true);
    wxMilliSleep(20);
  }
  return true;
}

// The ten pages of the program's own window in use, in a private home folder.
bool CaptureInUse(const std::filesystem::path& folder, wxSize size, const std::wstring& language) {
  const char* source = std::getenv("TESSAVO_SOURCE_DIR");
  if (source == nullptr) {
    std::fprintf(stderr, "tessavo_screenshots: TESSAVO_SOURCE_DIR is not set; no in-use pages\n");
    return false;
  }
  const std::filesystem::path home = folder / "home";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / "TessavoVarenth");
  ::setenv("HOME", home.c_str(), 1);
  // Nothing is translated here; keep host look-ups out of it.
  ::setenv("TESSAVO_SERVICE_ADDRESS", "127.0.0.1:9", 1);
  std::ofstream(home / "TessavoVarenth" / "TessavoVarenth.ini")
      << "MenuLanguage=" << wxString(language).utf8_string()
      << "\nTranslator=0\nGoogleFromLang=AUTO\nGoogleToLang=de\nTranslateIncoming=1\n"
         "TranslateIncomingLanguage=de\nEnableTranslation=1\n";
  bool ok = true;
  {
    testing_support::StandInSkype skype(std::filesystem::path(source) / "sim/skype/demo_scenario.json", home);
    if (!skype.Ready()) {
      std::fprintf(stderr, "tessavo_screenshots: the stand-in Skype client did not start\n");
      return false;
    }
    MainDialogOptions options;
    options.trayIcon = false;
    auto* window = new InUseWindow(nullptr, options);
    window->SetSize(size);
    window->Centre(wxBOTH);
    window->Show();
    if (!PumpUntil(
            [&] { return window->GetStatusDashboard()->GetValue().Contains("Connected to Skype!"); })) {
      std::fprintf(stderr, "tessavo_screenshots: the window did not attach to the stand-in\n");
      ok = false;
    }
    std::filesystem::create_directories(folder / "in-use");
    for (int page = 0; page < MainDialogBaseClass::kPageCount; ++page) {
      window->GetNotebook()->SetSelection(page);
      ok &= Capture(window, folder / "in-use" / (std::string(kPageFiles[page]) + ".png"));
    }
    window->Quit();
    Settle();
  }
  std::filesystem::remove_all(home);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path folder = "screenshots";
  wxSize size(800, 600);
  std::wstring language = settings::Settings().MenuLanguage;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--size" && i + 1 < argc) {
      int w = 0, h = 0;
      if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2) size = wxSize(w, h);
    } else if (arg == "--language" && i + 1 < argc) {
      language = wxString::FromUTF8(argv[++i]).ToStdWstring();
    } else {
      folder = arg;
    }
  }
  std::filesystem::create_directories(folder);

  wxApp::SetInstance(new wxApp);
  int wxArgc = 1;
  if (!wxEntryStart(wxArgc, argv)) {
    std::fprintf(stderr, "tessavo_screenshots: cannot open the display\n");
    return 1;
  }
  // Messages go to the terminal: a message box would wait for a click nobody makes.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxInitAllImageHandlers();
  bool ok = true;
  {
    const std::filesystem::path programFolder =
        wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath().ToStdString();
    const std::filesystem::path languageDir = ui::LanguageDirectory(programFolder);
    const settings::Settings defaults;

    auto* window = new MainDialogBaseClass(nullptr);
    window->SetSize(size);
    window->Centre(wxBOTH);
    window->GetContactLanguageList()->AppendColumn("Contact", wxLIST_FORMAT_LEFT, 350);
    window->GetContactLanguageList()->AppendColumn("Status/Language", wxLIST_FORMAT_LEFT,
                                                   wxLIST_AUTOSIZE_USEHEADER);
    const wxIcon icon = ui::LoadWindowIcon(wxString((programFolder / "ZedurIruzazadu.ico").native()));
    if (icon.IsOk()) window->SetIcon(icon);
    const auto languages =
        ui::ListInterfaceLanguages(window->GetInterfaceLanguageCombo(), languageDir, language);
    settings::InterfaceTexts texts;
    ui::ApplyInterfaceLanguage(*window, texts, languages, languageDir);
    ui::FillSpeechRates(window->GetSpeechRateCombo(), texts, defaults.SpeechRate);
    // The catalogue pages as the program opens them: the first picture, and
    // the first greeting of the first occasion.
    ui::FillFunArtChoice(window->GetFunArtMessageCombo());
    window->GetFunArtMessageCombo()->SetSelection(0);
    ui::ShowFunArt(window->GetFunArtMessageText(), 0);
    ui::FillGreetingTypes(window->GetGreetingTypeCombo());
    window->GetGreetingTypeCombo()->SetSelection(0);
    ui::FillGreetingChoice(window->GetGreetingTextCombo(),
                           window->GetGreetingTypeCombo()->GetStringSelection());
    window->GetGreetingTextCombo()->SetSelection(0);
    ui::ShowGreeting(window->GetGreetingMessageText(), window->GetGreetingTypeCombo()->GetStringSelection(),
                     0);
    window->Show();
    for (int page = 0; page < MainDialogBaseClass::kPageCount; ++page) {
      window->GetNotebook()->SetSelection(page);
      ok &= Capture(window, folder / (std::string(kPageFiles[page]) + ".png"));
    }

    auto* about = new About(window);
    about->Show();
    ok &= Capture(about, folder / "11-about.png");
    about->Destroy();

    auto* contact = new ContactFilterDialog(window);
    contact->SetContact("Anna Example", L"de");
    contact->Show();
    ok &= Capture(contact, folder / "12-contact-language.png");
    contact->Destroy();

    window->Destroy();
    Settle();
    ok &= CaptureInUse(folder, size, language);
  }
  wxEntryCleanup();
  return ok ? 0 : 1;
}

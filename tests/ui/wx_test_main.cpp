// Runs the GoogleTest cases of a window test program inside an initialised
// toolkit on the X display that DISPLAY names. Any error or warning the
// toolkit logs, and any failed toolkit assertion, fails the running test: a
// message box would otherwise wait for a click that never comes.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

class FailOnLog : public wxLog {
 protected:
  void DoLogTextAtLevel(wxLogLevel level, const wxString& message) override {
    if (level <= wxLOG_Warning) ADD_FAILURE() << "toolkit logged: " << message.utf8_string();
  }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& message) {
  ADD_FAILURE_AT(file.utf8_string().c_str(), line) << "toolkit assertion in " << func.utf8_string() << ": "
                                                   << cond.utf8_string() << " " << message.utf8_string();
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxApp::SetInstance(new wxApp);
  int wxArgc = 1;
  if (!wxEntryStart(wxArgc, argv)) {
    std::fprintf(stderr, "cannot open the X display\n");
    return 1;
  }
  delete wxLog::SetActiveTarget(new FailOnLog);
  wxSetAssertHandler(FailOnAssert);
  const int result = RUN_ALL_TESTS();
  wxEntryCleanup();
  return result;
}

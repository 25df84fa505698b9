// Notices: the message boxes that worker threads ask for (update results,
// robot warnings), and the maker's web page.

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "app/main_dialog.h"
#include "app/window_events.h"
#include "net/update_check.h"
#include "settings/localisation.h"

namespace {
constexpr const wchar_t* kUpdateCaption = L"Tessavo update check";
}

void MainDialog::OnNotice(wxCommandEvent& event) {
  const auto& notice = static_cast<WindowEvent&>(event).notice;
  if (!notice || quitting) return;
  switch (notice->kind) {
    case net::kNoticeUpToDate:
      MessageBox(interfaceTexts.Text(51), kUpdateCaption, wxOK | wxICON_INFORMATION);
      break;
    case net::kNoticeNewVersion:
      if (MessageBox(net::VersionNoticeText(interfaceTexts.Text(52), notice->text), kUpdateCaption,
                     wxYES_NO | wxICON_QUESTION) == wxID_YES)
        OpenWebPage(net::DownloadPageUrl());
      break;
    case net::kNoticeUnreachable:
      MessageBox(interfaceTexts.Text(53), kUpdateCaption, wxOK | wxICON_ERROR);
      break;
    case net::kNoticeMessage:
      MessageBox(notice->text, notice->caption.empty() ? wxString(wxMessageBoxCaptionStr) : notice->caption,
                 wxOK);
      break;
    default:
      break;
  }
}

void MainDialog::OpenWebPage(const wxString& address) {
  // Without a browser the toolkit would raise an error box of its own.
  wxLogNull quiet;
  if (!wxLaunchDefaultBrowser(address)) engine->ShowStatus(L"Can't open the web browser");
}

void MainDialog::OnHomepage(wxCommandEvent&) { OpenWebPage(net::DownloadPageUrl()); }

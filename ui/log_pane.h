#pragma once
// The status dashboard's text: log lines and chat-log entries appended at the
// end, the oldest dropped once there are many, as a terminal's scroll-back
// does. Without the limit every message ever received stays in memory and
// each new one makes the control slower.

#include <wx/colour.h>
#include <wx/richtext/richtextctrl.h>

#include <cstddef>
#include <deque>

namespace ui {

class LogPane {
 public:
  // How many entries the pane holds at most. Once it is full the oldest
  // quarter goes at once: removing text at the start lays out everything
  // after it, so doing that for every new entry would cost a full layout each
  // time.
  static constexpr std::size_t kDefaultMaxEntries = 2000;

  explicit LogPane(wxRichTextCtrl* control, std::size_t maxEntries = kDefaultMaxEntries);
  LogPane(const LogPane&) = delete;
  LogPane& operator=(const LogPane&) = delete;

  void AppendLine(const wxString& text, bool italic);
  // A bold, coloured header line and the message body under it.
  void AppendChatEntry(const wxString& header, const wxString& body, const wxColour& headerColour);

  // Entries appended while a batch exists are laid out and scrolled to once,
  // when the outermost batch ends.
  class Batch {
   public:
    explicit Batch(LogPane& pane);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    LogPane& pane_;
  };

  std::size_t EntryCount() const { return entryLengths_.size(); }
  std::size_t MaxEntries() const { return maxEntries_; }

 private:
  // Runs `write` at the end of the text as one entry, trimming first if full.
  template <class Write>
  void Append(Write&& write);
  void DropOldest(std::size_t count);

  wxRichTextCtrl* control_;
  std::size_t maxEntries_;
  int batches_ = 0;
  // The length, in text positions, of each entry still shown, oldest first.
  std::deque<long> entryLengths_;
};

}  // namespace ui

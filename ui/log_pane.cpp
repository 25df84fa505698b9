#include "ui/log_pane.h"

#include <algorithm>

namespace ui {

LogPane::LogPane(wxRichTextCtrl* control, std::size_t maxEntries)
    : control_(control), maxEntries_(std::max<std::size_t>(maxEntries, 1)) {
  // A read-only log has nothing to undo; the undo history would otherwise
  // keep a copy of every entry ever written.
  control_->BeginSuppressUndo();
}

LogPane::Batch::Batch(LogPane& pane) : pane_(pane) {
  pane_.control_->Freeze();
  ++pane_.batches_;
}

LogPane::Batch::~Batch() {
  pane_.control_->Thaw();
  if (--pane_.batches_ == 0) pane_.control_->ShowPosition(pane_.control_->GetLastPosition());
}

template <class Write>
void LogPane::Append(Write&& write) {
  Batch batch(*this);
  if (entryLengths_.size() >= maxEntries_) DropOldest(std::max<std::size_t>(maxEntries_ / 4, 1));
  control_->MoveEnd();
  const long before = control_->GetLastPosition();
  write();
  entryLengths_.push_back(control_->GetLastPosition() - before);
}

void LogPane::DropOldest(std::size_t count) {
  count = std::min(count, entryLengths_.size());
  long length = 0;
  for (std::size_t i = 0; i < count; ++i) length += entryLengths_[i];
  entryLengths_.erase(entryLengths_.begin(), entryLengths_.begin() + static_cast<std::ptrdiff_t>(count));
  if (length > 0) control_->Remove(0, length);
}

void LogPane::AppendLine(const wxString& text, bool italic) {
  Append([&] {
    if (italic) control_->BeginItalic();
    control_->WriteText(text);
    if (italic) control_->EndItalic();
    control_->Newline();
  });
}

void LogPane::AppendChatEntry(const wxString& header, const wxString& body, const wxColour& headerColour) {
  Append([&] {
    control_->BeginTextColour(headerColour);
    control_->BeginBold();
    control_->WriteText(header);
    control_->EndBold();
    control_->EndTextColour();
    // One write for the rest: each write is laid out on its own.
    control_->WriteText(wxString('\n') + body + '\n');
  });
}

}  // namespace ui

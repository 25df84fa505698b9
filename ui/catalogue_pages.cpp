#include "ui/catalogue_pages.h"

#include <optional>
#include <string>
#include <vector>

#include "tools/catalogue.h"

namespace ui {
namespace {

wxArrayString Items(const std::vector<std::wstring>& texts) {
  wxArrayString items;
  for (const std::wstring& text : texts) items.Add(wxString(text));
  return items;
}

// Text controls hold "\n" line ends (GTK keeps a "\r" as a character of its
// own); sending turns each "\n" back into "\r\n", so the picture arrives as it
// is stored.
void ShowText(wxTextCtrl* box, const std::optional<std::wstring>& text) {
  if (!text) return;
  std::wstring shown;
  shown.reserve(text->size());
  for (std::size_t i = 0; i < text->size(); ++i)
    if (!((*text)[i] == L'\r' && i + 1 < text->size() && (*text)[i + 1] == L'\n')) shown += (*text)[i];
  box->ChangeValue(shown);
  box->ShowPosition(0);  // a tall picture is seen from its top
}

}  // namespace

void FillFunArtChoice(wxComboBox* choice) {
  choice->Clear();
  choice->Append(Items(tools::FunArtNames()));
}

void FillGreetingTypes(wxComboBox* choice) {
  choice->Clear();
  choice->Append(Items(tools::GreetingCategoryNames()));
}

bool FillGreetingChoice(wxComboBox* choice, const wxString& category) {
  const auto items = tools::GreetingChoiceItems(category.ToStdWstring());
  if (!items) return false;
  choice->Clear();
  choice->Append(Items(*items));
  return true;
}

void ShowFunArt(wxTextCtrl* box, int index) { ShowText(box, tools::FunArtText(index)); }

void ShowGreeting(wxTextCtrl* box, const wxString& category, int index) {
  ShowText(box, tools::GreetingText(category.ToStdWstring(), index));
}

}  // namespace ui

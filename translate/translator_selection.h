#pragma once
// Switching the translation service: what the Input and Output pickers show
// and select, and the flag code of the chosen target, which outgoing jobs read.

#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "offline/apertium.h"
#include "translate/language_list.h"

namespace translate {

// Input picker width with and without the Output picker beside it.
inline constexpr int kNarrowInputWidth = 120;
inline constexpr int kWideInputWidth = 170;

struct PickerPlan {
  std::optional<std::size_t> sourceSelection;  // index into the source list
  std::optional<std::size_t> targetSelection;  // index into the target list
  bool showOutput = true;                      // false for a list without targets (SysTran)
  int inputWidth = kNarrowInputWidth;
  // The new flag code when an entry was selected (the target's wins); nothing
  // when it stays as it was.
  std::optional<std::wstring> flagCode;
};

// Plans the pickers for a service's lists and its stored codes; `targetCode`
// is empty for SysTran. The last entry with the stored code is selected.
PickerPlan PlanPickers(const LanguageLists& lists, std::wstring_view sourceCode,
                       std::wstring_view targetCode);

// The offline service's languages, which are whatever pairs are installed:
// as sources, every language some pair translates from; as targets, the
// automatic "Contact's language" and every language a pair from `source`
// reaches. Each language once, by name, with Google's flag where it has one.
// Both lists are empty when nothing is installed.
LanguageLists OfflineLanguageLists(std::span<const offline::ApertiumPair> pairs, std::wstring_view source);

// The flag code of the chosen target language (for SysTran, of the chosen
// pair). Written by the front-end, read by the outgoing translation job.
class CurrentFlagCode {
 public:
  std::wstring Get() const;
  void Set(std::wstring code);

 private:
  mutable std::mutex mutex_;  // guards code_
  std::wstring code_;
};

}  // namespace translate

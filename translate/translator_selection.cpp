/*
 * Builds the offline service's language lists from the installed pairs, plans which entries the
 * pickers select and which flag and input width they show, and holds the current flag code behind
 * a mutex.
 */
#include "translate/translator_selection.h"

#include <algorithm>

#include "translate/services.h"

namespace translate {
namespace {

// Adds the language `code` once, keeping the list in the order of the names.
void AddLanguage(std::vector<LanguageEntry>& list, const std::wstring& code) {
  if (FindLastByCode(list, code)) return;
  LanguageEntry entry{code, offline::LanguageName(code), std::wstring(FlagCode(Translator::kApertium, code))};
  const auto place = std::upper_bound(list.begin(), list.end(), entry,
                                      [](const auto& a, const auto& b) { return a.name < b.name; });
  list.insert(place, std::move(entry));
}

}  // namespace

LanguageLists OfflineLanguageLists(std::span<const offline::ApertiumPair> pairs, std::wstring_view source) {
  LanguageLists lists;
  for (const offline::ApertiumPair& pair : pairs) AddLanguage(lists.sources, pair.from);
  // With no pairs, both lists stay empty and no automatic target entry is added.
  if (pairs.empty()) return lists;
  for (const offline::ApertiumPair& pair : pairs)
    if (pair.from == source) AddLanguage(lists.targets, pair.to);
  // The automatic entry goes first, outside name order; a source with no pair leaves it as the
  // only target.
  lists.targets.insert(lists.targets.begin(), LanguageEntry{std::wstring(kAutoCode), L"Contact's language",
                                                            std::wstring(kAutoCode)});
  return lists;
}

PickerPlan PlanPickers(const LanguageLists& lists, std::wstring_view sourceCode,
                       std::wstring_view targetCode) {
  PickerPlan plan;
  plan.sourceSelection = FindLastByCode(lists.sources, sourceCode);
  if (plan.sourceSelection) plan.flagCode = lists.sources[*plan.sourceSelection].flagCode;
  plan.showOutput = !lists.targets.empty();
  plan.inputWidth = plan.showOutput ? kNarrowInputWidth : kWideInputWidth;
  plan.targetSelection = FindLastByCode(lists.targets, targetCode);
  // A found target's flag replaces the source's flag.
  if (plan.targetSelection) plan.flagCode = lists.targets[*plan.targetSelection].flagCode;
  return plan;
}

std::wstring CurrentFlagCode::Get() const {
  // Returns a copy made under the lock, never a view into code_.
  std::lock_guard lock(mutex_);
  return code_;
}

void CurrentFlagCode::Set(std::wstring code) {
  std::lock_guard lock(mutex_);
  code_ = std::move(code);
}

}  // namespace translate

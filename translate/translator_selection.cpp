#include "translate/translator_selection.h"

namespace translate {

PickerPlan PlanPickers(const LanguageLists& lists, std::wstring_view sourceCode,
                       std::wstring_view targetCode) {
  PickerPlan plan;
  plan.sourceSelection = FindLastByCode(lists.sources, sourceCode);
  if (plan.sourceSelection) plan.flagCode = lists.sources[*plan.sourceSelection].flagCode;
  plan.showOutput = !lists.targets.empty();
  plan.inputWidth = plan.showOutput ? kNarrowInputWidth : kWideInputWidth;
  plan.targetSelection = FindLastByCode(lists.targets, targetCode);
  if (plan.targetSelection) plan.flagCode = lists.targets[*plan.targetSelection].flagCode;
  return plan;
}

std::wstring CurrentFlagCode::Get() const {
  std::lock_guard lock(mutex_);
  return code_;
}

void CurrentFlagCode::Set(std::wstring code) {
  std::lock_guard lock(mutex_);
  code_ = std::move(code);
}

CurrentFlagCode& currentFlagCode() {
  static CurrentFlagCode instance;
  return instance;
}

}  // namespace translate

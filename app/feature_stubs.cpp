#include "app/feature_stubs.h"

void TalkRobotJob(appcore::MessageJob&&, std::stop_token) {}

std::optional<std::wstring> DrawRandomRobotId() { return std::nullopt; }

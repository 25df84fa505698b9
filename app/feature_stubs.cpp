#include "app/feature_stubs.h"

void TalkRobotJob(appcore::MessageJob&&) {}
void SpeechJob(appcore::MessageJob&&) {}

void RunMassMessage(const MassMessageRequest&) {}
void RunUpdateCheck(bool) {}

std::optional<std::wstring> DrawRandomRobotId() { return std::nullopt; }

/*
 * Both bodies return at once, ignoring their arguments and stop token.
 */
#include "app/feature_stubs.h"

void SpeechJob(appcore::MessageJob&&, std::stop_token) {}

void RunMassMessage(const MassMessageRequest&, std::stop_token) {}

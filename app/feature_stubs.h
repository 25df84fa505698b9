#pragma once
// The job routines and work requests of features that are not built yet. Each
// takes what it is handed and drops it, so that the queues, the requests and
// the order in which they run are complete already; the features replace
// these bodies.

#include <optional>
#include <stop_token>
#include <string>

#include "app/core/message_job.h"

// Job processor: queue 1 (the translation jobs are in translation_jobs.h, the
// speech jobs in workers.cpp). `stop` is requested when the program quits:
// every wait of a job ends then.
void TalkRobotJob(appcore::MessageJob&& job, std::stop_token stop);

// "Random ID" of the robot page: one of the robot service's most active bots,
// or nothing when none could be fetched.
std::optional<std::wstring> DrawRandomRobotId();

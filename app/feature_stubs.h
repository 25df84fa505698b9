#pragma once
// The job routines and work requests of features that are not built yet. Each
// takes what it is handed and drops it, so that the queues, the requests and
// the order in which they run are complete already; the features replace
// these bodies.

#include <optional>
#include <stop_token>
#include <string>

#include "app/core/message_job.h"

// What the mass message needs, taken from the window when "Broadcast" is
// pressed, so the work thread never reads a control.
struct MassMessageRequest {
  std::wstring text;    // the message, placeholders not yet replaced
  int groupIndex = -1;  // index of the chosen group in the group table, -1 for none
};

// Job processor: queue 2 (the translation jobs are in translation_jobs.h, the
// robot's in robot_jobs.h). `stop` is requested when the program quits: every
// wait of a job ends then.
void SpeechJob(appcore::MessageJob&& job, std::stop_token stop);

// Work thread.
void RunMassMessage(const MassMessageRequest& request, std::stop_token stop);

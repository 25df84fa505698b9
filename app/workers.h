#pragma once
// The threads behind the main window: the link to the client, the work thread
// with its requests, the job processor, and the chat-message hooks that fill
// the job queues. No controls here: results reach the window as events.

#include <array>
#include <memory>
#include <mutex>
#include <optional>

#include "app/core/job_processor.h"
#include "app/core/work_thread.h"
#include "app/feature_stubs.h"
#include "net/service_hosts.h"
#include "settings/settings.h"
#include "skype/skype_link.h"

class Workers {
 public:
  using Consumers = std::array<appcore::JobProcessor::Consumer, appcore::kJobQueueCount>;

  struct Options {
    skype::LinkOptions link;
    // The job routines; the features' routines when not given (tests record).
    std::optional<Consumers> consumers;
  };

  Workers(settings::SettingsStore& settings, Options options);
  ~Workers();  // Shutdown()
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // The long-lived web clients, one per service host (host names are
  // looked up here). Once, before the job processor starts.
  net::ServiceClients& CreateWebClients();
  net::ServiceClients* WebClients() { return webClients_.get(); }

  // Start-up, in this order; each returns at once.
  void StartWorkThread();  // and asks for the automatic update check
  void StartJobProcessor();
  void StartLink();
  void InstallHooks();

  // Jobs still queued are never run; the one running finishes. Returns at once.
  void StopJobs() { jobs_.RequestStop(); }
  // Ends every thread: the link first (no more hooks or refresh requests),
  // then the job processor (queued jobs are dropped) and the work thread. A
  // request that is running is finished first; a contact refresh is bounded.
  void Shutdown();

  // GUI thread, never blocks. False when the request was not queued (a mass
  // message already waiting or running, or shutting down).
  bool RequestMassMessage(MassMessageRequest request);
  bool RequestManualUpdateCheck();

  skype::SkypeLink& Link() { return link_; }
  appcore::JobProcessor& Jobs() { return jobs_; }
  appcore::WorkThread& Work() { return work_; }

 private:
  class LinkEventsToWorkThread : public skype::LinkEvents {
   public:
    explicit LinkEventsToWorkThread(appcore::WorkThread& work) : work_(work) {}
    void RequestContactRefresh() override { work_.Post(appcore::WorkRequest::RefreshContacts); }

   private:
    appcore::WorkThread& work_;
  };

  Consumers FeatureConsumers();
  void RunRequest(appcore::WorkRequest request, std::stop_token stop);
  void QueueChatMessage(const skype::ChatMessage& message);

  settings::SettingsStore& settings_;
  appcore::WorkThread work_;
  appcore::JobProcessor jobs_;
  LinkEventsToWorkThread linkEvents_{work_};
  std::mutex massMessageMutex_;  // guards massMessage_
  MassMessageRequest massMessage_;
  std::unique_ptr<net::ServiceClients> webClients_;
  skype::SkypeLink link_;  // declared last: its threads use everything above
};

#pragma once
// The translation jobs of queues 0 and 3, run on the job processor with what
// they need from the link, the settings and the long-lived web clients.

#include <stop_token>

#include "engine/message_job.h"
#include "net/service_hosts.h"
#include "offline/apertium.h"
#include "settings/settings.h"
#include "skype/skype_link.h"
#include "translate/job_flow.h"

// Writes into the chat through the link: what translations and robot answers
// put into Skype goes this way.
class LinkChatWriter : public translate::ChatWriter {
 public:
  explicit LinkChatWriter(skype::ChatPipeline& chat) : chat_(chat) {}
  void AddOwnText(std::wstring_view text) override { chat_.AddOwnText(text); }
  void EditMessage(std::int32_t messageId, std::wstring_view text) override {
    chat_.EditMessage(messageId, text);
  }
  void SendChatMessage(std::wstring_view chatName, std::wstring_view text) override {
    chat_.SendChatMessage(chatName, text);
  }

 private:
  skype::ChatPipeline& chat_;
};

struct TranslationJobSources {
  settings::SettingsStore& settings;
  skype::SkypeLink& link;
  // Null until the window has made them; outgoing jobs then translate nothing.
  net::ServiceClients* clients = nullptr;
  offline::ApertiumEngine* offline = nullptr;
  translate::StatusReporter* status = nullptr;
};

// `stop` is the job processor's: quitting aborts the job's web exchanges.
void RunIncomingTranslation(engine::MessageJob&& job, const TranslationJobSources& sources,
                            std::stop_token stop);
void RunOutgoingTranslation(engine::MessageJob&& job, const TranslationJobSources& sources,
                            std::stop_token stop);

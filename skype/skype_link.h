#pragma once
// The whole link to the client in one object: connection, dispatcher, chat
// pipeline, contact and group tables. The application owns one, installs the
// chat-message hooks, starts it, and stops it when quitting.

#include <chrono>
#include <string_view>

#include "skype/chat_pipeline.h"
#include "skype/connection.h"
#include "skype/contacts.h"
#include "skype/dispatcher.h"
#include "skype/link_events.h"
#include "skype/link_state.h"
#include "skype/trace.h"

namespace skype {

struct LinkOptions {
  LinkTiming timing;
  ChatPipelineOptions chat;
};

class SkypeLink {
 public:
  explicit SkypeLink(LinkEvents& events, TraceSink& trace = NullTrace(), LinkOptions options = {});
  ~SkypeLink();  // stops the link before its tables go away
  SkypeLink(const SkypeLink&) = delete;
  SkypeLink& operator=(const SkypeLink&) = delete;

  void Start() { connection_.Start(); }
  // Ends a contact refresh's waits at once, then the link's threads.
  void Stop();
  bool Connected() const { return connection_.Connected(); }

  bool SendCommand(std::string_view utf8) { return connection_.SendCommand(utf8); }
  CommandSink& Commands() { return connection_; }

  LinkState& State() { return state_; }
  ContactBook& Contacts() { return contacts_; }
  const ContactBook& Contacts() const { return contacts_; }
  ChatPipeline& Chat() { return chat_; }
  Dispatcher& LineDispatcher() { return dispatcher_; }

  // The work thread's contact refresh: empties the contact table, asks for the
  // friends, and waits (bounded) for the answer and then for the contacts'
  // details; then, within what is left of both limits together, until the
  // tables are complete (see ContactBook::WaitForTables). Returns
  // at once when the request could not be sent, and as soon as Stop() is called.
  void RefreshContacts(std::chrono::milliseconds searchLimit = std::chrono::milliseconds(3000),
                       std::chrono::milliseconds detailsLimit = std::chrono::milliseconds(2000));

 private:
  LinkState state_;
  SkypeConnection connection_;
  ContactBook contacts_;
  ChatPipeline chat_;
  Dispatcher dispatcher_;
};

}  // namespace skype

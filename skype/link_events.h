#pragma once
// What the link tells the rest of the program. The application core implements
// this by queueing work for its threads; tests record the calls.

namespace skype {

class LinkEvents {
 public:
  virtual ~LinkEvents() = default;

  // After every handshake: the contact list should be fetched again. Called on
  // the connect thread, which waits for the call to return, so an implementation
  // may wait for its work thread to become free but must not wait unboundedly.
  virtual void RequestContactRefresh() = 0;

  // The link was attached to a client (true) or let go of it (false). Called on
  // the connect thread. Optional.
  virtual void LinkStateChanged(bool attached) { (void)attached; }
};

}  // namespace skype

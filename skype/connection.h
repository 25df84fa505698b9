#pragma once
// The link to the client: a connect thread that attaches, sends the handshake,
// keeps the link alive with "PING" and re-attaches after the client goes away;
// and, per attachment, a receive thread that turns incoming client messages
// into lines for the dispatcher.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/cancellation.h"
#include "skype/command_sink.h"
#include "skype/framing.h"
#include "skype/link_events.h"
#include "skype/link_state.h"
#include "skype/trace.h"

namespace skype {

class X11Transport;

struct LinkTiming {
  // Between attach attempts while detached, and between pings while attached.
  std::chrono::milliseconds tick{5000};
  // Detached when this much has passed without a "PONG" (checked at each tick).
  std::chrono::milliseconds pongTimeout{150000};
  // Longest single wait of the receive thread before it looks again. A safety
  // net only: input, senders that find events queued, and Stop() wake it at
  // once; each extra wake-up costs CPU while idle.
  std::chrono::milliseconds receiveWaitLimit{30000};
  // Longer incoming lines are dropped.
  std::size_t maxLine = MessageAssembler::kDefaultMaxLine;
};

class SkypeConnection final : public CommandSink {
 public:
  using LineHandler = std::function<void(std::wstring_view line)>;

  SkypeConnection(LinkState& state, LinkEvents& events, TraceSink& trace, LinkTiming timing = {});
  ~SkypeConnection() override;  // stops the link
  SkypeConnection(const SkypeConnection&) = delete;
  SkypeConnection& operator=(const SkypeConnection&) = delete;

  // Receives every complete line on the receive thread. Set before Start().
  void SetLineHandler(LineHandler handler) { lineHandler_ = std::move(handler); }

  // Starts the connect thread. Once only; std::system_error when the system
  // refuses the thread.
  void Start();
  // Ends the connect thread, detaching first: the receive thread is joined
  // before the display is closed. Not from the link's own threads.
  void Stop();

  bool SendCommand(std::string_view command) override;

  bool Connected() const { return connected_.load(); }
  bool Connecting() const { return connecting_.load(); }

 private:
  void ConnectLoop(std::stop_token stop);
  bool TryAttach();
  void Detach();
  void SendHandshake();
  void ReceiveLoop(std::stop_token stop, X11Transport* transport);
  void OnLine(std::string_view bytes);

  LinkState& state_;
  LinkEvents& events_;
  TraceSink& trace_;
  const LinkTiming timing_;
  LineHandler lineHandler_;

  std::atomic<bool> connected_{false};   // attached, and the receive thread has not given up
  std::atomic<bool> connecting_{false};  // one attach attempt is under way

  // Guards the transport_ pointer: senders hold it shared while they send, the
  // connect thread exclusively while it installs or removes the transport.
  std::shared_mutex transportMutex_;
  std::unique_ptr<X11Transport> transport_;

  // One per attachment, started by the connect thread once the transport it
  // reads is installed, and joined by it before that transport is released.
  std::optional<base::StoppableThread> receiveThread_;
  base::StoppableThread connectThread_;  // last: joined before the members above go
};

}  // namespace skype

#include "skype/connection.h"

#include <mutex>
#include <system_error>

#include "skype/x11_transport.h"
#include "text/text_codec.h"

namespace skype {

SkypeConnection::SkypeConnection(LinkState& state, LinkEvents& events, TraceSink& trace, LinkTiming timing)
    : state_(state), events_(events), trace_(trace), timing_(timing) {}

SkypeConnection::~SkypeConnection() { Stop(); }

void SkypeConnection::Start() {
  connectThread_.Start([this](std::stop_token stop) { ConnectLoop(stop); });
}

void SkypeConnection::Stop() {
  // The connect thread detaches on its way out, joining the receive thread.
  connectThread_.RequestStop();
  connectThread_.Join();
}

bool SkypeConnection::SendCommand(std::string_view command) {
  if (!connected_.load()) return false;
  std::shared_lock lock(transportMutex_);
  return transport_ != nullptr && transport_->Send(command);
}

void SkypeConnection::ConnectLoop(std::stop_token stop) {
  state_.NotePong();
  bool handshakeSent = false;  // on this attachment
  while (!stop.stop_requested()) {
    if (!connected_.load()) {
      // The receive thread may have given up on a failed connection.
      if (transport_) Detach();
      if (TryAttach()) handshakeSent = false;
    }
    if (connected_.load() && (!handshakeSent || !state_.HasCurrentUserHandle())) {
      SendHandshake();
      handshakeSent = true;
    }
    if (!base::SleepFor(stop, timing_.tick)) break;
    SendCommand("PING");
    if (connected_.load() && LinkClock::now() - state_.LastPong() > timing_.pongTimeout) {
      // The client stopped answering: let go, and try again at once.
      Detach();
      handshakeSent = false;
      state_.NotePong();
    }
  }
  if (transport_) Detach();
}

bool SkypeConnection::TryAttach() {
  if (connecting_.exchange(true)) return false;
  std::unique_ptr<X11Transport> transport = X11Transport::Attach(trace_);
  if (transport) {
    // The client's window was just found: as good as a PONG. The clock may
    // otherwise date from long before, when the link started or was last
    // attached, and the first tick would let go of a client that is there.
    state_.NotePong();
    X11Transport* raw = transport.get();
    {
      std::unique_lock lock(transportMutex_);
      transport_ = std::move(transport);
    }
    connected_.store(true);
    try {
      receiveThread_.emplace();
      receiveThread_->Start([this, raw](std::stop_token stop) { ReceiveLoop(stop, raw); });
    } catch (const std::system_error&) {
      receiveThread_.reset();
      // Nothing would read the client's answers: let go, and try again at
      // the next tick.
      connected_.store(false);
      {
        std::unique_lock lock(transportMutex_);
        transport = std::move(transport_);
      }
      transport.reset();
      trace_.Trace("Skype_x11", "could not start the receive thread");
    }
  }
  connecting_.store(false);
  if (connected_.load()) events_.LinkStateChanged(true);
  return connected_.load();
}

void SkypeConnection::Detach() {
  connected_.store(false);
  // The display must outlive every use: the receive thread ends first. Its
  // stop request wakes it from its wait on the display.
  if (receiveThread_) {
    receiveThread_->RequestStop();
    receiveThread_->Join();
    receiveThread_.reset();
  }
  std::unique_ptr<X11Transport> old;
  {
    std::unique_lock lock(transportMutex_);
    old = std::move(transport_);
  }
  old.reset();
  trace_.Trace("Status", "Disconnected from Skype");
  events_.LinkStateChanged(false);
}

void SkypeConnection::SendHandshake() {
  SendCommand("NAME Tessavo");
  SendCommand("PROTOCOL 8");
  SendCommand("GET CURRENTUSERHANDLE");
  SendCommand("GET UI_LANGUAGE");
  SendCommand("SEARCH FRIENDS");
  events_.RequestContactRefresh();
}

void SkypeConnection::ReceiveLoop(std::stop_token stop, X11Transport* transport) {
  trace_.Trace("Status", "Connected to Skype");
  const bool healthy = transport->Receive(
      stop, [this](std::string_view bytes) { OnLine(bytes); }, timing_.receiveWaitLimit, timing_.maxLine);
  if (!healthy) {
    trace_.Trace("Skype_x11", "display has disappeared\n");
    // The connect thread detaches and re-attaches at its next tick.
    connected_.store(false);
  }
}

void SkypeConnection::OnLine(std::string_view bytes) {
  if (!text::IsValidUtf8(bytes)) {
    trace_.Trace("Skype_x11", "line with invalid UTF-8 dropped");
    return;
  }
  if (lineHandler_) lineHandler_(text::FromUtf8(bytes));
}

}  // namespace skype

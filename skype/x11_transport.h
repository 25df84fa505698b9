#pragma once
// The control API's transport: command lines cut into 20-byte X11 client
// messages between the program's own invisible window and the client's API
// window, which the client publishes in the root window's "_SKYPE_INSTANCE"
// property. One transport is one attachment: its own display connection, its
// own messaging window.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

#include "skype/framing.h"
#include "skype/trace.h"

struct _XDisplay;

namespace skype {

using XWindowId = unsigned long;

// The display the link uses: "SKYPEDISPLAY" when set, else "DISPLAY"; null
// lets Xlib choose its default.
const char* LinkDisplayName();

class X11Transport {
 public:
  using LineHandler = std::function<void(std::string_view bytes)>;

  // One attach attempt: opens the display, creates the messaging window and
  // reads the client's window id. Null, after a trace line saying which step
  // failed, when there is no client to talk to.
  static std::unique_ptr<X11Transport> Attach(TraceSink& trace);

  // Destroys the messaging window and closes the display. The receiver must
  // have returned from Receive() first.
  ~X11Transport();
  X11Transport(const X11Transport&) = delete;
  X11Transport& operator=(const X11Transport&) = delete;

  // Sends one command as a run of client messages and flushes. Any thread;
  // false when the connection has failed.
  bool Send(std::string_view command);

  // Reads client messages and hands each complete line to `onLine`, until
  // `stop` is requested (its request ends the wait at once) or the connection
  // fails (returns false). Waits on the connection's socket, never holding the
  // display lock while it does; `waitLimit` bounds each wait. One receiver at
  // a time.
  bool Receive(std::stop_token stop, const LineHandler& onLine, std::chrono::milliseconds waitLimit,
               std::size_t maxLine = MessageAssembler::kDefaultMaxLine);

  // Makes a waiting Receive() look at its queue and at its stop token at once.
  void Wake();

  bool Broken() const { return broken_.load(); }
  XWindowId Window() const { return window_; }
  XWindowId ClientWindow() const { return clientWindow_; }

 private:
  X11Transport(_XDisplay* display, TraceSink& trace);
  void HandleEvent(const void* clientMessage, MessageAssembler& assembler, const LineHandler& onLine);
  // Waits for input or a wake-up; true when the socket has something to say.
  bool WaitForInput(std::chrono::milliseconds limit);
  // True when the server has closed the connection. Must be called with
  // displayLock_ held.
  bool ServerClosed();
  void MarkBroken() { broken_.store(true); }
  friend struct TransportRegistry;

  _XDisplay* display_;
  TraceSink& trace_;
  std::mutex displayLock_;           // serialises every Xlib call on display_ once attached
  std::atomic<bool> broken_{false};  // the X connection failed; nothing more goes through
  XWindowId window_ = 0;             // our messaging window, the sender of our events
  XWindowId clientWindow_ = 0;       // the client's API window, where events go
  unsigned long beginAtom_ = 0;      // first piece of a line
  unsigned long messageAtom_ = 0;    // every later piece
  int wakeFd_ = -1;                  // eventfd that interrupts the receiver's wait
};

}  // namespace skype

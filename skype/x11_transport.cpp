#include "skype/x11_transport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/process_signals.h"

namespace skype {

// Xlib's error handlers are process-wide, while each transport has its own
// display. The registry maps a display to its transport so that the handlers
// can trace and mark the right one, and hands errors on other displays (the
// toolkit's) to whichever handler was installed before ours.
struct TransportRegistry {
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  // Guarded by Mutex().
  static std::vector<X11Transport*>& Entries() {
    static std::vector<X11Transport*> entries;
    return entries;
  }
  static inline std::atomic<XErrorHandler> previousError{nullptr};
  static inline std::atomic<XIOErrorHandler> previousIOError{nullptr};

  static void Add(X11Transport* transport) {
    std::lock_guard lock(Mutex());
    Entries().push_back(transport);
  }
  static void Remove(X11Transport* transport) {
    std::lock_guard lock(Mutex());
    auto& entries = Entries();
    entries.erase(std::remove(entries.begin(), entries.end(), transport), entries.end());
  }

  // Returns 0 so that a protocol error (a vanished client window, say) never
  // ends the process.
  static int OnError(Display* display, XErrorEvent* event) {
    {
      std::lock_guard lock(Mutex());
      for (X11Transport* transport : Entries()) {
        if (transport->display_ == display) {
          transport->trace_.Trace("Skype_x11", "X11 Error: " + std::to_string(event->error_code));
          return 0;
        }
      }
    }
    XErrorHandler previous = previousError.load();
    return previous ? previous(display, event) : 0;
  }

  // The connection itself is gone (the X server went away). Our display is
  // marked broken and the link detaches; the per-display exit handler below
  // keeps Xlib from ending the process.
  static int OnIOError(Display* display) {
    {
      std::lock_guard lock(Mutex());
      for (X11Transport* transport : Entries()) {
        if (transport->display_ == display) {
          if (!transport->Broken()) transport->trace_.Trace("Skype_x11", "X11 connection lost");
          transport->MarkBroken();
          return 0;
        }
      }
    }
    XIOErrorHandler previous = previousIOError.load();
    return previous ? previous(display) : 0;
  }

  static void StayAlive(Display*, void*) {}

  static void InstallHandlers() {
    XErrorHandler oldError = XSetErrorHandler(OnError);
    if (oldError != OnError) previousError.store(oldError);
    XIOErrorHandler oldIOError = XSetIOErrorHandler(OnIOError);
    if (oldIOError != OnIOError) previousIOError.store(oldIOError);
  }
};

const char* LinkDisplayName() {
  const char* name = std::getenv("SKYPEDISPLAY");
  return name ? name : std::getenv("DISPLAY");
}

X11Transport::X11Transport(_XDisplay* display, TraceSink& trace) : display_(display), trace_(trace) {
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  TransportRegistry::Add(this);
  XSetIOErrorExitHandler(display_, TransportRegistry::StayAlive, nullptr);
}

X11Transport::~X11Transport() {
  if (!Broken()) {
    if (window_ != 0) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  } else {
    // After a connection failure Xlib leaves the display locked for the thread
    // that met it, and any further call (even closing) can wait for ever. The
    // server is gone and with it the window; only the socket is ours to free.
    // The display structure itself is left allocated, once per lost server.
    ::close(ConnectionNumber(display_));
  }
  // Only now: closing may still report errors for this display.
  TransportRegistry::Remove(this);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::unique_ptr<X11Transport> X11Transport::Attach(TraceSink& trace) {
  // The link talks to its display from several threads.
  XInitThreads();
  TransportRegistry::InstallHandlers();
  trace.Trace("Skype_x11", "Set the XErrorHandler");

  Display* display = XOpenDisplay(LinkDisplayName());
  if (display == nullptr) {
    trace.Trace("Skype_x11", "Couldn't open display");
    return nullptr;
  }
  // From here on the destructor destroys the window and closes the display on
  // every failed step.
  std::unique_ptr<X11Transport> transport(new X11Transport(display, trace));
  trace.Trace("Skype_x11", "Opened display");
  transport->beginAtom_ = XInternAtom(display, "SKYPECONTROLAPI_MESSAGE_BEGIN", False);
  transport->messageAtom_ = XInternAtom(display, "SKYPECONTROLAPI_MESSAGE", False);

  const int screen = DefaultScreen(display);
  const ::Window root = RootWindow(display, screen);
  transport->window_ = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, BlackPixel(display, screen),
                                           BlackPixel(display, screen));
  XFlush(display);
  if (transport->window_ == 0 || transport->Broken() || transport->wakeFd_ < 0) {
    trace.Trace("Skype_x11", "Could not create X11 messaging window");
    return nullptr;
  }
  trace.Trace("Skype_x11", "Created X11 messaging window");

  const Atom instanceAtom = XInternAtom(display, "_SKYPE_INSTANCE", True);
  if (instanceAtom == None) {
    trace.Trace("Skype_x11", "Could not create skype Atom");
    return nullptr;
  }
  trace.Trace("Skype_x11", "Created skype Atom");

  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, root, instanceAtom, 0, 1, False, XA_WINDOW, &type, &format,
                                        &count, &remaining, &data);
  if (status == Success && format == 32 && count >= 1 && data != nullptr) {
    // Format-32 property data is an array of longs whatever the word size.
    transport->clientWindow_ = reinterpret_cast<const unsigned long*>(data)[0];
  }
  if (data != nullptr) XFree(data);
  if (transport->clientWindow_ == 0) {
    trace.Trace("Skype_x11", "Skype instance not found");
    return nullptr;
  }
  trace.Trace("Skype_x11", "Skype instance found");
  return transport;
}

bool X11Transport::Send(std::string_view command) {
  std::lock_guard lock(displayLock_);
  if (Broken()) return false;
  base::SigpipeGuard guard;
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.display = display_;
  event.xclient.window = window_;
  event.xclient.message_type = beginAtom_;
  event.xclient.format = 8;
  for (const Piece& piece : SplitIntoPieces(command)) {
    std::memcpy(event.xclient.data.b, piece.data(), kPieceSize);
    XSendEvent(display_, clientWindow_, False, 0, &event);
    event.xclient.message_type = messageAtom_;
  }
  XFlush(display_);
  // While writing, Xlib may have read incoming events into its queue, where
  // the receiver's wait on the socket cannot see them.
  if (!Broken() && XEventsQueued(display_, QueuedAfterReading) > 0) Wake();
  return !Broken();
}

void X11Transport::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

bool X11Transport::WaitForInput(std::chrono::milliseconds limit) {
  pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  const int ready = ::poll(fds, 2, static_cast<int>(limit.count()));
  if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
  }
  return ready > 0 && fds[0].revents != 0;
}

bool X11Transport::ServerClosed() {
  char byte = 0;
  const ssize_t got = ::recv(ConnectionNumber(display_), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

bool X11Transport::Receive(std::stop_token stop, const LineHandler& onLine,
                           std::chrono::milliseconds waitLimit, std::size_t maxLine) {
  TransportRegistry::InstallHandlers();
  // Runs on the thread that asks for the stop, while this one may be in poll().
  std::stop_callback wake(stop, [this] { Wake(); });
  MessageAssembler assembler(maxLine);
  bool socketStirred = false;
  while (!stop.stop_requested()) {
    XEvent event;
    bool haveEvent = false;
    {
      std::lock_guard lock(displayLock_);
      if (Broken()) return false;
      // A server that went away shows as end of input. Seen here, Xlib never
      // meets the failure itself (its recovery leaves the display unusable).
      if (socketStirred && ServerClosed()) {
        trace_.Trace("Skype_x11", "X11 connection lost");
        MarkBroken();
        return false;
      }
      base::SigpipeGuard guard;
      // Output first, then the queue. Flushing may read incoming events into
      // Xlib's queue, where they never show on the socket again: a wait that
      // followed a flush without looking at the queue once more could sleep
      // on an empty socket with a line already read. The queue check reads
      // the socket only when Xlib holds nothing, and is the last call that
      // may read before the wait.
      XFlush(display_);
      if (!Broken() && XEventsQueued(display_, QueuedAfterReading) > 0) {
        XNextEvent(display_, &event);
        haveEvent = true;
      }
      if (Broken()) return false;
    }
    socketStirred = false;
    if (!haveEvent) {
      socketStirred = WaitForInput(waitLimit);
      continue;
    }
    if (event.type == ClientMessage) HandleEvent(&event.xclient, assembler, onLine);
  }
  return true;
}

void X11Transport::HandleEvent(const void* clientMessage, MessageAssembler& assembler,
                               const LineHandler& onLine) {
  const auto& message = *static_cast<const XClientMessageEvent*>(clientMessage);
  const bool begin = message.message_type == beginAtom_;
  if (!begin && message.message_type != messageAtom_) {
    trace_.Trace("Skype_x11", "unknown message type: " + std::to_string(message.message_type));
    return;
  }
  Piece piece;
  std::memcpy(piece.data(), message.data.b, kPieceSize);
  if (std::optional<std::string> line = assembler.Feed(begin, piece)) onLine(*line);
}

}  // namespace skype

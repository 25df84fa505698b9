/*
 * Starts an Xvfb server and reads back the display number it picked, and plays a client that
 * exchanges 20-byte X11 client messages with a link. RawPeer names its window in the root window's
 * "_SKYPE_INSTANCE" property, then a reader thread drains Xlib's queue under xMutex_, rebuilds
 * lines under mutex_, wakes waiters and sends the responder's replies to the window that last
 * wrote. Test threads send through the same xMutex_, so Xlib calls from the two threads never
 * overlap. Eventually polls conditions that give no notification.
 */
#include "tests/skype/x11_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace skype_test {

XvfbServer::XvfbServer(int number) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  std::vector<std::string> argv = {"Xvfb"};
  if (number >= 0) argv.push_back(":" + std::to_string(number));
  for (const char* arg : {"-displayfd", "3", "-screen", "0", "320x240x24", "-nolisten", "tcp", "-noreset"})
    argv.emplace_back(arg);
  process_ = std::make_unique<Process>(argv, Process::Options{.extraFd = fds[1], .stderrFile = {}});
  ::close(fds[1]);
  std::string text;
  pollfd fd{fds[0], POLLIN, 0};
  // Xvfb ends the number with a newline; reading stops there, at end of file, or after 30 s of
  // silence per read. For example, "12\n" gives number_ 12 through atoi.
  while (text.find('\n') == std::string::npos && ::poll(&fd, 1, 30000) > 0) {
    char buffer[32];
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fds[0]);
  if (text.empty()) throw std::runtime_error("Xvfb did not start");
  number_ = std::atoi(text.c_str());
}

namespace {

// A real client outlives the windows it answers, and so must the peer: a reply
// to a link window that has just gone (a detach, a link being torn down) draws
// a BadWindow that Xlib's default handler would answer by ending the test
// program. Installed while the program starts, before any link installs its
// own handler, which hands errors on displays not its own on to this one.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }
[[maybe_unused]] const bool errorsIgnored = (XSetErrorHandler(IgnoreErrors), true);

// The client's side of the framing, written independently of the link's.
std::vector<std::string> Pieces(const std::string& line) {
  std::vector<std::string> pieces;
  // The added NUL marks the end of the line, so a 25-character line becomes 26 bytes: two pieces,
  // the second holding 6 bytes and 14 padding NULs.
  std::string rest = line + '\0';
  while (!rest.empty()) {
    std::string piece = rest.substr(0, 20);
    rest.erase(0, 20);
    piece.resize(20, '\0');
    pieces.push_back(piece);
  }
  return pieces;
}

}  // namespace

RawPeer::RawPeer(const std::string& display, Responder responder, std::chrono::milliseconds waitLimit,
                 Answered answered)
    : responder_(std::move(responder)), answered_(std::move(answered)), waitLimit_(waitLimit) {
  // This has to come before XOpenDisplay, because the display is used from both the reader and
  // test threads.
  XInitThreads();
  display_ = XOpenDisplay(display.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot open " + display);
  const ::Window root = DefaultRootWindow(display_);
  window_ = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
  beginAtom_ = XInternAtom(display_, "SKYPECONTROLAPI_MESSAGE_BEGIN", False);
  messageAtom_ = XInternAtom(display_, "SKYPECONTROLAPI_MESSAGE", False);
  otherAtom_ = XInternAtom(display_, "SOME_OTHER_MESSAGE", False);
  instanceAtom_ = XInternAtom(display_, "_SKYPE_INSTANCE", False);
  // Format-32 property data is passed as longs in client memory, hence the long.
  const long id = static_cast<long>(window_);
  XChangeProperty(display_, root, instanceAtom_, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&id), 1);
  XFlush(display_);
  if (::pipe2(stopFds_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  reader_ = std::thread(&RawPeer::Run, this);
}

RawPeer::~RawPeer() {
  // The byte wakes the reader's poll so that join can return.
  [[maybe_unused]] ssize_t written = ::write(stopFds_[1], "x", 1);
  reader_.join();
  ::close(stopFds_[0]);
  ::close(stopFds_[1]);
  XDeleteProperty(display_, DefaultRootWindow(display_), instanceAtom_);
  if (window_ != 0) XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
}

void RawPeer::Run() {
  for (;;) {
    std::vector<XEvent> got;
    Clock::time_point arrived;
    {
      std::lock_guard lock(xMutex_);
      // Events are pulled out under xMutex_ and handled after it is released, so a responder's
      // SendLine can take the lock.
      while (XEventsQueued(display_, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        got.push_back(event);
      }
      arrived = Clock::now();
    }
    for (const XEvent& event : got) {
      if (event.type != ClientMessage) continue;
      const XClientMessageEvent& m = event.xclient;
      std::string data(m.data.b, 20);
      linkWindow_ = m.window;
      std::vector<std::string> replies;
      std::string line;  // when this event completed one
      bool completed = false;
      {
        std::lock_guard lock(mutex_);
        events_.push_back(Event{m.message_type == beginAtom_, data, m.window});
        // A begin piece throws away any unfinished line.
        if (m.message_type == beginAtom_) partial_.clear();
        // The first NUL ends the line, and bytes after it are dropped; a piece without a NUL
        // continues the line.
        const std::size_t nul = data.find('\0');
        partial_ += data.substr(0, nul);
        if (nul != std::string::npos) {
          lines_.push_back(partial_);
          if (responder_) replies = responder_(partial_);
          if (answered_) line = std::move(partial_);
          completed = true;
          partial_.clear();
        }
      }
      // The notification comes after mutex_ is released, so woken waiters can take it at once.
      arrived_.notify_all();
      for (const std::string& reply : replies) SendLine(reply);
      if (completed && answered_) answered_(line, arrived, replies.empty() ? arrived : Clock::now());
    }
    // The reader polls only when no events arrived; waitLimit_ bounds the poll because events
    // already read into Xlib's queue by another thread's call leave the socket quiet.
    if (!got.empty()) continue;
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stopFds_[0], POLLIN, 0}};
    ::poll(fds, 2, static_cast<int>(waitLimit_.count()));
    if (fds[1].revents & POLLIN) return;
  }
}

void RawPeer::SendPiece(const std::string& bytes, int kind) {
  std::lock_guard lock(xMutex_);
  SendPieceLocked(bytes, kind);
  XFlush(display_);
}

void RawPeer::SendPieceLocked(const std::string& bytes, int kind) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.format = 8;
  // Any kind other than 0 or 1 uses the atom the protocol does not know.
  event.xclient.message_type = kind == 0 ? beginAtom_ : kind == 1 ? messageAtom_ : otherAtom_;
  // Bytes past 20 are cut off; shorter input keeps the zeros from memset.
  std::memcpy(event.xclient.data.b, bytes.data(), std::min<std::size_t>(bytes.size(), 20));
  XSendEvent(display_, linkWindow_.load(), False, 0, &event);
}

void RawPeer::SendLine(const std::string& line) {
  const auto pieces = Pieces(line);
  std::lock_guard lock(xMutex_);
  // A single lock covers all pieces, so the pieces of two lines sent from different threads cannot
  // interleave.
  for (std::size_t i = 0; i < pieces.size(); ++i) SendPieceLocked(pieces[i], i == 0 ? 0 : 1);
  XFlush(display_);
}

void RawPeer::DestroyWindowKeepProperty() {
  std::lock_guard lock(xMutex_);
  XDestroyWindow(display_, window_);
  // Setting this to zero makes the destructor skip a second XDestroyWindow, while the property
  // still names the dead window.
  window_ = 0;
  XFlush(display_);
}

std::vector<std::string> RawPeer::WaitForLines(std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // On timeout this returns whatever has arrived, which may be fewer than count.
  arrived_.wait_for(lock, limit, [&] { return lines_.size() >= count; });
  return lines_;
}

std::vector<RawPeer::Event> RawPeer::WaitForEvents(std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  arrived_.wait_for(lock, limit, [&] { return events_.size() >= count; });
  return events_;
}

std::vector<std::string> RawPeer::Lines() {
  std::lock_guard lock(mutex_);
  return lines_;
}

// partial_ is kept, so a line in progress still completes.
void RawPeer::ClearLines() {
  std::lock_guard lock(mutex_);
  lines_.clear();
  events_.clear();
}

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is checked at least once, even with a zero limit.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

}  // namespace skype_test

#pragma once
// How a second start of the program reaches the one already running: the
// running instance listens on a Unix socket in the user's settings folder;
// a later start connects, asks it to show its window, and ends. Without this
// a window closed to the notification area (or to nowhere, on a desktop that
// has none) could never be brought back.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>

#include "base/cancellation.h"

namespace process {

class InstanceChannel {
 public:
  // The running instance: listens at `path` (a left-over socket file there is
  // replaced; the caller holds the single-instance lock). `onShow` runs on
  // the channel's own thread once for each request. Null when the socket
  // cannot be made (path too long, folder not writable, no thread).
  static std::unique_ptr<InstanceChannel> Listen(const std::filesystem::path& path,
                                                 std::function<void()> onShow);

  // A later start: asks the instance listening at `path` to show its window.
  // True once it has answered. Retries a refused or missing socket (the
  // running instance may be starting) until `limit` has passed.
  static bool AskToShow(const std::filesystem::path& path, std::chrono::milliseconds limit);

  // For a process about to leave with _Exit, past its destructors: removes
  // the socket file of the channel listening now, if any. Later starts would
  // cope with it, but nothing of ours should outlive the process.
  static void RemoveSocketFileNow();

  // Stops and joins the thread and removes the socket file.
  ~InstanceChannel();
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;

 private:
  InstanceChannel(std::filesystem::path path, int listenFd, int stopRead, int stopWrite,
                  std::function<void()> onShow);
  void Run(std::stop_token stop);
  void Serve(int connection);

  std::filesystem::path path_;
  int listenFd_;
  int stopRead_;   // becomes readable when the thread must end
  int stopWrite_;  // written by the thread's stop request
  std::function<void()> onShow_;
  base::StoppableThread thread_;
};

}  // namespace process

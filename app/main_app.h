#pragma once
// The application object: one instance per user, the main window, and the
// quit sequence for signals and the end of the desktop session.

#include <wx/app.h>
#include <wx/weakref.h>

#include <memory>

#include "app/main_dialog.h"
#include "app/process/instance_channel.h"
#include "app/process/instance_lock.h"
#include "app/process/signal_watcher.h"

class MainApp : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;

  // True once OnInit found another instance of the same user running; the
  // process then shows that instance's window and ends successfully.
  static bool FoundAnotherInstance();

 private:
  // Nobody is there to answer a question (a signal, the end of the desktop
  // session): the quit sequence runs at once.
  void QuitWithoutAsking();

  // The main window; null before it is built and once it is destroyed.
  wxWeakRef<MainDialog> window;
  std::unique_ptr<process::InstanceLock> instanceLock;
  std::unique_ptr<process::SignalWatcher> signalWatcher;
  std::unique_ptr<process::InstanceChannel> instanceChannel;
};

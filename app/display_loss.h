#pragma once
// The X server of the window's display can go away under the program: a
// desktop session that ends without signalling its programs first, a server
// that crashes. The toolkit's own handler would then end the process on the
// spot, before anything is saved.

// From then on, losing the window's display calls `leave` (on the GUI thread,
// inside Xlib's error handling: it must not use the window) and ends the
// process with status 0 once it returns. Other displays keep the handler that
// was there before. Call once the toolkit has opened its display.
void LeaveWhenTheDisplayIsLost(void (*leave)());

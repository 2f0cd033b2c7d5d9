// Ends the sidecar when the program ends. The shell calls this for the request to exit and again
// for the exit itself; the second call finds nothing left to stop.
#pragma once

namespace wendle::app {

class Application;

// Marks the sidecar state as shutting down (no new sidecar starts), moves the instance on so that
// a start under way discards its child, cancels every sidecar call in flight (each ends at once
// with CANCELLED, and later ones are refused), takes the running sidecar out of its slot, and
// hands it with this process's image folder to a pool job that stops the child and removes the
// folder. Returns at once and never fails. Main thread.
void shutdown_sidecar(Application& app);

}  // namespace wendle::app

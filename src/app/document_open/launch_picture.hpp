// Page 1 of the launch file, drawn by the engine as soon as the file's session is open and handed
// to the shell, which shows it where the front end will draw the page, so that the page is on
// screen while the front end still starts. The front end's own open of the file reuses the
// session; the picture is only the engine's drawing of it.
#pragma once

#include "types/editor_session.hpp"

namespace wendle::app {

class Application;

// Readies, once, what reading the engine's answers for the picture takes, so that it is done
// while the engine still starts rather than after the session's open. Worker threads only.
void prepare_launch_picture();

// Asks the engine for page 1 of `session` at the scale the shell wants and hands the picture to
// the shell; does nothing when the shell wants none, and ends the shell's picture when the engine
// cannot draw it. Blocks for the engine's calls (each at most a few seconds); worker threads only.
void show_launch_picture(Application& app, const types::EditorSession& session);

}  // namespace wendle::app

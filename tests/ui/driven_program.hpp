// The processes of the program a WebDriver test drives: the program itself (started by the
// driver, a child of this test process) and the web process that runs its page.
#pragma once

#include <sys/types.h>

#include <optional>
#include <vector>

namespace wendle::ui::testing {

// The program started for this test's session: the process named "wendle" that is a child of
// this test (a session's program) or of one of its children (one a driver started itself).
std::optional<pid_t> driven_program_pid();

// The web processes that serve `program`'s page: its descendants (WebKit may start them inside a
// sandbox, under processes of its own) named as WebKit's web process is.
std::vector<pid_t> web_processes_of(pid_t program);

// The first of them; none when there is none.
std::optional<pid_t> web_process_of(pid_t program);

// The engine `program` started: its child named "kelvor_service"; none while it runs none.
std::optional<pid_t> engine_process_of(pid_t program);

// A process's resident memory in MiB (VmRSS); none once it is gone.
std::optional<double> resident_mib(pid_t process);

}  // namespace wendle::ui::testing

// What every call the engine answers may use besides its method: the threads that run the work
// (a call never blocks a gRPC thread, so scripted delays and slow operations leave the others
// alone) and the script.
#pragma once

#include <string>

#include "base/worker_pool.hpp"
#include "standin/engine/script/engine_script.hpp"

namespace wendle::standin {

struct CallEnvironment {
  base::WorkerPool& pool;
  EngineScript& script;
};

}  // namespace wendle::standin

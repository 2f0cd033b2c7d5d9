// The six managed states. They are members of one object, so each exists exactly once, none can
// be missing when a command takes it, and they are built in this fixed order. Commands borrow
// them for the life of the process; nothing is replaced after start-up.
#pragma once

#include <string>
#include <type_traits>

#include "app/document_open/document_open_state.hpp"
#include "app/states/agent_ai_grants.hpp"
#include "app/states/auth_state.hpp"
#include "app/states/editor_sidecar_state.hpp"
#include "app/states/telemetry_state.hpp"
#include "app/states/update_state.hpp"

namespace wendle::app {

struct ManagedStates {
  explicit ManagedStates(std::string telemetry_session_id)
      : telemetry(std::move(telemetry_session_id)) {}
  ManagedStates(const ManagedStates&) = delete;
  ManagedStates& operator=(const ManagedStates&) = delete;

  DocumentOpenState document_open;
  AgentAiGrants agent_ai_grants;
  AuthState auth;
  UpdateState update;
  TelemetryState telemetry;
  EditorSidecarState editor_sidecar;

  // The state of type T, as the command table names it.
  template <class T>
  T& get() {
    if constexpr (std::is_same_v<T, DocumentOpenState>) {
      return document_open;
    } else if constexpr (std::is_same_v<T, AgentAiGrants>) {
      return agent_ai_grants;
    } else if constexpr (std::is_same_v<T, AuthState>) {
      return auth;
    } else if constexpr (std::is_same_v<T, UpdateState>) {
      return update;
    } else if constexpr (std::is_same_v<T, TelemetryState>) {
      return telemetry;
    } else {
      static_assert(std::is_same_v<T, EditorSidecarState>, "not a managed state");
      return editor_sidecar;
    }
  }
};

}  // namespace wendle::app

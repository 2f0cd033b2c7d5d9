/*
 * Carries one chat turn from checked arguments to a serialized reply, using two threads of
 * control. The calling thread obtains the ticket and the optional grant, hands the sidecar call to
 * a pool job, and then stays in the lease loop until that job reports its end. Both sides share
 * one run state, through which the job's result comes back. Failures before the ticket is issued
 * return at once, while later ones pass through a common end that releases the grant first.
 */
#include "commands/agent/agent_chat.hpp"

#include <memory>
#include <utility>

#include "app/account/account_gate.hpp"
#include "app/application.hpp"
#include "app/states/api_base_url.hpp"
#include "base/json_writer.hpp"
#include "commands/agent/agent_grant_binding.hpp"
#include "commands/agent/post_agent_chat.hpp"
#include "commands/command_frame.hpp"
#include "services/agent/agent_answer_checks.hpp"
#include "services/agent/agent_api.hpp"
#include "services/agent/agent_chat_checks.hpp"
#include "services/agent/agent_errors.hpp"
#include "services/agent/agent_trace.hpp"
#include "services/agent/model_ticket_request.hpp"
#include "services/agent/ticket_finish.hpp"

namespace wendle::commands {
namespace {

namespace agent = services::agent;

// Takes the request by value so that its texts and history move into the input instead of being
// copied. Only the grant's binding goes along; the grant itself stays with the caller, which must
// keep it until the run has ended.
AgentRunInput run_input(AgentChatRequest request, const types::ModelTicket& ticket,
                        const agent::AgentApi& api,
                        const std::optional<agent::BoundAgentAiGrant>& grant) {
  return AgentRunInput{
      .session_id = std::move(request.session_id),
      .question = std::move(request.question),
      .history = std::move(request.history),
      .conversation_id = std::move(request.conversation_id),
      .selection = std::move(request.selection),
      .ticket = ticket.ticket,
      .request_id = ticket.request_id,
      .model = ticket.model,
      .max_input_tokens = ticket.max_input_tokens,
      .max_output_tokens = ticket.max_output_tokens,
      .gateway_base_url = api.base,
      .watermark_ai_grant = grant ? std::optional(grant->binding()) : std::nullopt};
}

// Starts the run as a job of its own; its end, with or without an outcome, reaches `run`.
void start_agent_run(app::Application& app, app::EditorSidecarState& sidecar,
                     const std::shared_ptr<agent::AgentRunState>& run, AgentRunInput input) {
  // A job dropped unrun gives up its signal at once, which ends the run without an outcome.
  (void)app.workers().submit([access = borrow_sidecar(app, sidecar), input = std::move(input),
                              signal = agent::AgentRunEndSignal(run)]() mutable {
    // The job owns its input and its end signal, so it needs nothing from the caller's stack;
    // whatever the sidecar call returns, reply or error, becomes the run's outcome.
    signal.send(post_agent_chat(access, input));
  });
}

}  // namespace

app::JsonResult run_agent_chat(app::Application& app, app::AuthState& auth,
                               app::AgentAiGrants& grants, app::EditorSidecarState& sidecar,
                               AgentChatRequest request, std::chrono::milliseconds lease_period) {
  if (auto checked = agent::check_agent_chat_request(request.question, request.config_id,
                                                     request.history, request.session_id);
      !checked) {
    return base::fail(std::move(checked.error()));
  }
  // Kept as a local for the whole turn because the renewal callback below refers to it.
  const services::account::AuthTokenStorage storage = app::auth_token_storage(app, auth);
  const std::optional<std::string> login_token = services::account::stored_auth_token(storage);
  if (!login_token) return base::fail(agent::kAgentLoginRequired);

  // The base address is read once per turn, so the ticket request, the renewals, the finish and
  // the sidecar's gateway address all agree.
  const agent::AgentApi api = agent::agent_api(app::api_base_url_from_environment());
  auto made_client = agent::make_agent_http_client();
  if (!made_client) return base::fail(std::move(made_client.error()));
  const services::maker_api::HttpClient& client = **made_client;

  agent::trace_agent_event("ticket.start", "", "requesting");
  auto ticket =
      agent::request_model_ticket(client, api.model_ticket, *login_token, request.config_id);
  if (!ticket) return base::fail(std::move(ticket.error()));
  const std::string run_id = ticket->request_id;
  agent::trace_agent_event("ticket.finish", run_id, "issued");

  // Held until the run has ended, whatever its outcome; its end releases the grant, also when an
  // exception leaves the chat. Without a grant the run goes on without one.
  std::optional<agent::BoundAgentAiGrant> grant =
      bind_agent_ai_grant(app, auth, grants, sidecar, request.session_id, run_id);
  (void)app.shell().emit(kAgentRunStartedEvent,
                         base::JsonValue{{"runId", run_id}, {"sessionId", request.session_id}});
  auto run = std::make_shared<agent::AgentRunState>();
  // The request is moved away here, so the binding and the event above, which need its session id,
  // must come first.
  start_agent_run(app, sidecar, run, run_input(std::move(request), *ticket, api, grant));
  const agent::LeaseRenewal renewal{.client = client,
                                    .url = api.renew,
                                    .ticket = ticket->ticket,
                                    .run_id = run_id,
                                    .login_token = [&storage]() -> std::optional<std::string> {
                                      // Reads the token anew on each call rather than reusing the
                                      // one from the start, so a login changed during a long run
                                      // is noticed; a read error and an empty token both count as
                                      // none.
                                      auto token = services::account::read_auth_token(storage);
                                      if (!token || token->empty()) return std::nullopt;
                                      return std::move(*token);
                                    }};
  std::optional<agent::AgentRunOutcome> ended =
      agent::keep_lease_until_run_ends(*run, renewal, lease_period);
  // A run that ended without an outcome is turned into an error here, so it takes the same path as
  // a reported failure and its ticket is finished too.
  agent::AgentRunOutcome outcome =
      ended ? std::move(*ended) : agent::AgentRunOutcome(base::fail(agent::kAgentSidecarFailed));
  // Released explicitly, so the grant is not held through the finish request below.
  grant.reset();

  agent::trace_agent_event("bridge.finish", run_id, outcome ? "completed" : "failed");
  if (!outcome) {
    agent::finish_model_ticket(client, api.finish, ticket->ticket);
    return base::fail(std::move(outcome.error()));
  }
  if (!agent::check_agent_final_reply(*outcome, run_id))
    return base::fail(agent::kAgentResponseInvalid);
  return app::JsonText{base::write_json(*outcome)};
}

}  // namespace wendle::commands

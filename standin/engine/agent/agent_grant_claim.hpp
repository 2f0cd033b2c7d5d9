// The stand-in agent's side of a watermark-AI grant: a chat whose command carries
// "watermarkAiGrant" connects to the shell's grant listener on 127.0.0.1 at the grant's port and
// claims the grant's one paid call, as the real agent would before it answers. What it sends is
// scripted: the claim of the grant, run and nonce it was given, the same with a wrong nonce, or
// nothing at all. The reply frame it gets (or none, when the listener closes without one) is
// appended to the file `KELVOR_STANDIN_CLAIM_LOG` names, one JSON line per grant:
//
//   {"claim":"right","port":40123,"reply":"{\"artifactRevisionId\":...,\"status\":\"complete\"}"}
//
// "reply" is the frame's payload as the listener wrote it, or null. The nonce never reaches the
// file.
#pragma once

#include "kelvor/sidecar/v2/agent.pb.h"
#include "standin/engine/script/engine_script.hpp"

namespace wendle::standin {

inline constexpr const char* kClaimLogVariable = "KELVOR_STANDIN_CLAIM_LOG";

// Sends the scripted claim for `grant` and waits for the listener's reply or its close (at most
// two minutes: the paid call behind it runs through the shell and the maker). Failures to connect
// or to log end it quietly, as a claim the listener refused would.
void claim_agent_grant(const kelvor::sidecar::v2::AgentAiGrant& grant, GrantClaim claim);

}  // namespace wendle::standin

// Source deletion in two changing calls. PrepareSourceDelete finds the source on the current
// revision (refusals as the other source requests) and issues a ticket for it
// (`delete_tickets.hpp`) with what deleting it affects: one known use, a complete impact, no
// warnings. CommitSourceDelete redeems the ticket on the user's confirmation and makes the next
// revision, whose bytes are the prepared revision's with a comment line noting the deletion (the
// page's content is left as it was).
//
// Refusals of the commit: NOT_FOUND `editor_confirmation_not_found` (field "confirmation_id") for
// a ticket it never issued to the session or that was used; FAILED_PRECONDITION
// `editor_confirmation_expired` once its time is up, `editor_confirmation_required` (field
// "confirmed") without the confirmation, `editor_revision_conflict` when the session moved on.
#pragma once

#include <memory>

#include "standin/engine/calls/changing_method.hpp"
#include "standin/engine/editing/delete_tickets.hpp"

namespace wendle::standin {

void add_editing_source_delete(MethodTable& table, const ChangingStores& changing,
                               std::shared_ptr<SessionStore> sessions,
                               std::shared_ptr<DeleteTicketStore> tickets);

}  // namespace wendle::standin

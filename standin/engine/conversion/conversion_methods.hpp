// The Word conversion service (ConversionService) beside its tasks' starts: the state of a
// conversion the engine keeps, its cancel (which stops its work and withdraws its unexported
// file), its file served by ConfirmFile as a byte stream once its digest is confirmed, export
// records, and style references imported from real Word files (their styles part is kept for
// the session's re-flowing conversions).
#pragma once

#include <memory>

#include "standin/engine/calls/changing_method.hpp"
#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/conversion/conversion_store.hpp"

namespace wendle::standin {

void add_conversion_methods(MethodTable& table, const ChangingStores& changing,
                            std::shared_ptr<ConversionStore> conversions);

}  // namespace wendle::standin

/*
 * Converts between encoded bytes and JSON for a type known only through its plan's entry, using a
 * temporary struct in between, and gathers the shards' entries into one table.
 */
#include "editor/codec/sidecar_structs.hpp"

#include <memory>
#include <span>
#include <vector>

#include "editor/codec/struct_from_json.hpp"
#include "editor/codec/struct_to_json.hpp"

namespace wendle::editor::codec {
namespace walk {
namespace {

// A default struct of the entry's type, freed with this.
using OwnedStruct = std::unique_ptr<void, void (*)(void*)>;

OwnedStruct new_struct(const StructEntry& entry) { return {entry.create(), entry.destroy}; }

}  // namespace

bool bytes_to_json_by_entry(const MessagePlan& plan, std::span<const std::uint8_t> bytes,
                            base::JsonValue& out) {
  // The plan must have an entry with message operations, as neither is checked here.
  const StructEntry& entry = *plan.entry;
  const OwnedStruct message = new_struct(entry);
  // A failed decode stops before the walk, which starts at depth 0.
  return entry.decode(bytes, message.get()) && struct_to_json(plan, message.get(), 0, out);
}

bool json_to_bytes_by_entry(const MessagePlan& plan, const base::JsonValue& json,
                            std::vector<std::uint8_t>& out) {
  const StructEntry& entry = *plan.entry;
  const OwnedStruct message = new_struct(entry);
  // A refusal returns before out is assigned, so the caller's bytes stay as they were.
  if (!struct_from_json(plan, json, 0, message.get())) return false;
  out = entry.encode(message.get());
  return true;
}

}  // namespace walk

const StructTable& sidecar_struct_table() {
  static const StructTable table = [] {
    StructTable all;
    // One call per shard: the calls must cover every index below kSidecarStructShards, or that
    // shard's types would have no entry.
    add_sidecar_structs<0>(all);
    add_sidecar_structs<1>(all);
    add_sidecar_structs<2>(all);
    add_sidecar_structs<3>(all);
    return all;
  }();
  return table;
}

}  // namespace wendle::editor::codec

#pragma once

#include <string>

#include "schema_model.hpp"

namespace wendle::protogen {

// fields.hpp: for each message, `visit_fields(message, visitor)` (for a mutable and for a const
// message), which hands the visitor every member with its field number (`field(number, member)`,
// and for a oneof `oneof<branch field numbers...>(member)`), and
// `for_each_message_type<Shard, Shards>(f)`, which calls `f.template operator()<T>(full name)` for
// every message type of one shard. The payload codec walks messages through them; tests fill and
// compare messages of every type with them.
std::string write_field_visitor_header(const SchemaModel& model);

}  // namespace wendle::protogen

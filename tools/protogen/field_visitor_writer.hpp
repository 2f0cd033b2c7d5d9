#pragma once

#include <string>

#include "schema_model.hpp"

namespace wendle::protogen {

// fields.hpp: for each message, `visit_fields(message, visitor)`, which hands the visitor every
// member with its field number (`field(number, member)`, and for a oneof
// `oneof<branch field numbers...>(member)`), and `for_each_message_type<Shard, Shards>(f)`,
// which calls `f.template operator()<T>(full name)` for every message type of one shard. Tests
// use them to fill and compare messages of every type without code per type.
std::string write_field_visitor_header(const SchemaModel& model);

}  // namespace wendle::protogen

/*
 * Joins the slices of a grpc buffer into one string, because the parse call used here takes its
 * bytes in one piece.
 */
#include "standin/engine/calls/method_table.hpp"

#include <vector>

namespace wendle::standin::detail {

bool parse_message(const grpc::ByteBuffer& bytes, google::protobuf::MessageLite& message) {
  std::vector<grpc::Slice> slices;
  if (!bytes.Dump(&slices).ok()) return false;
  std::string joined;
  for (const auto& slice : slices) {
    joined.append(reinterpret_cast<const char*>(slice.begin()), slice.size());
  }
  return message.ParseFromString(joined);
}

}  // namespace wendle::standin::detail

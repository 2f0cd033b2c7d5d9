// The typed families of the payload codec: a typed reply message to the JSON the front end
// receives, and the front end's JSON to a typed request message, both under the rules of a schema
// type. A message converts under its own type's rules (bridge_to_json(reply),
// bridge_from_json<T>(json)); the named forms take the schema type from the caller
// ("DtoEditorPageResult", without the package) for a message that travels under another type's
// name.
//
// When the name is the message's own type, the codec walks the message itself. When it is
// another type's name (two types of one field layout share their bytes), the message travels as
// bytes: encoded and decoded as the named type for a reply, built as the named type and decoded as
// T for a request. A name that is not a message type of the schema fails before anything is
// encoded. Every failure is "sidecar_protocol_payload_invalid", with no partial result.
//
// bridge_to_json gives a value tree; bridge_to_json_text gives the same reply as the compact text
// a route answers (exactly base::write_json of the tree), written straight from the struct without
// a tree, with the few top-level members a session route records beside it.
//
// These templates are thin: the walking code of every type is compiled once, in the codec library.
// Any thread may call them; the schema is built on first use.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/codec/sidecar_package.hpp"
#include "protocol/message_reader.hpp"

namespace wendle::editor::codec {

// The top-level reply members a session route records its reply by (record_route_reply reads no
// others).
inline constexpr std::array<std::string_view, 6> kRecordedReplyMembers = {
    "artifactRevisionId", "previewId", "candidateArtifactRevisionId",
    "modelRevision",      "fileSize",  "pageCount"};

// A reply as compact JSON text, and the members of kRecordedReplyMembers that the reply writes at
// its top level, with the values the text holds (an empty object when it writes none of them, or
// is not an object).
struct ReplyText {
  std::string text;
  base::JsonValue recorded;
};

// A reply that was built as a value tree, as its compact text and its recorded members.
[[nodiscard]] ReplyText reply_text_of_tree(const base::JsonValue& reply);

// A generated message type, which carries its full schema name ("kelvor.sidecar.v2.TaskEvent").
template <class T>
concept SchemaMessage = requires {
  { T::kSchemaName } -> std::convertible_to<std::string_view>;
};

namespace detail {

// The name the codec converts T under: its schema name without the package. Only the carried
// package's messages have plans, so any other type is refused when the caller compiles.
template <SchemaMessage T>
constexpr std::string_view own_schema_name() {
  static_assert(T::kSchemaName.starts_with(kSidecarPackagePrefix),
                "the codec converts only messages of the carried sidecar package");
  return T::kSchemaName.substr(kSidecarPackagePrefix.size());
}

using EncodeFn = std::vector<std::uint8_t> (*)(const void* message);
using DecodeFn = bool (*)(std::span<const std::uint8_t> bytes, void* message);

[[nodiscard]] base::Result<base::JsonValue> reply_to_json(std::string_view name,
                                                          const std::type_info& type,
                                                          const void* reply, EncodeFn encode);
[[nodiscard]] base::Result<ReplyText> reply_to_text(std::string_view name,
                                                    const std::type_info& type, const void* reply,
                                                    EncodeFn encode);
[[nodiscard]] base::Result<> request_from_json(std::string_view name, const base::JsonValue& json,
                                               const std::type_info& type, void* request,
                                               DecodeFn decode);

template <class T>
std::vector<std::uint8_t> encode_message(const void* message) {
  return static_cast<const T*>(message)->encode_to_bytes();
}

template <class T>
bool decode_message(std::span<const std::uint8_t> bytes, void* message) {
  protocol::MessageReader reader{bytes};
  auto decoded = T::decode(reader);
  if (!decoded) return false;
  *static_cast<T*>(message) = std::move(*decoded);
  return true;
}

}  // namespace detail

template <class T>
[[nodiscard]] base::Result<base::JsonValue> bridge_to_json(std::string_view name, const T& reply) {
  return detail::reply_to_json(name, typeid(T), &reply, &detail::encode_message<T>);
}

template <class T>
[[nodiscard]] base::Result<ReplyText> bridge_to_json_text(std::string_view name, const T& reply) {
  return detail::reply_to_text(name, typeid(T), &reply, &detail::encode_message<T>);
}

template <class T>
[[nodiscard]] base::Result<T> bridge_from_json(std::string_view name, const base::JsonValue& json) {
  base::Result<T> request{std::in_place};
  if (auto built =
          detail::request_from_json(name, json, typeid(T), &*request, &detail::decode_message<T>);
      !built)
    return base::fail(std::move(built.error()));
  return request;
}

// The same under the message's own schema type.
template <SchemaMessage T>
[[nodiscard]] base::Result<base::JsonValue> bridge_to_json(const T& reply) {
  return bridge_to_json(detail::own_schema_name<T>(), reply);
}

template <SchemaMessage T>
[[nodiscard]] base::Result<ReplyText> bridge_to_json_text(const T& reply) {
  return bridge_to_json_text(detail::own_schema_name<T>(), reply);
}

template <SchemaMessage T>
[[nodiscard]] base::Result<T> bridge_from_json(const base::JsonValue& json) {
  return bridge_from_json<T>(detail::own_schema_name<T>(), json);
}

}  // namespace wendle::editor::codec

// The operation reference of a request: the key under which the sidecar keeps the receipt of a
// changing call, so that a call whose reply was lost can be looked up and sent once more.
//
// One generic rule serves every request type: it looks for the members "file", "context",
// "request_id" and "snapshot" by name and reads whichever the type has, so a request whose message
// carries no operation context within reach never yields a reference, whatever it holds.
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "protocol/messages/tasks.hpp"
#include "protocol/owned.hpp"

namespace wendle::editor::codec {

namespace operation_ref_detail {

template <class Member>
struct SubMessage {
  using Type = void;
};
template <class M>
struct SubMessage<std::optional<M>> {
  using Type = M;
};
template <class M>
struct SubMessage<protocol::Owned<M>> {
  using Type = M;
};

// Whether a member holds a (possibly absent) protocol message rather than a scalar or a list.
template <class Member>
concept MessageMember = requires {
  SubMessage<Member>::Type::type_name;
};

// A string member, or an optional one (whose unset value reads as the empty string).
template <class Member>
concept StringMember =
    std::is_same_v<Member, std::string> || std::is_same_v<Member, std::optional<std::string>>;

template <class Member>
[[nodiscard]] const std::string& string_value(const Member& member) {
  static const std::string kEmpty;
  if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
    return member ? *member : kEmpty;
  } else {
    return member;
  }
}

// The session id of a snapshot message: its string "session_id", else the empty string.
template <class Snapshot>
[[nodiscard]] std::string snapshot_session_id(const Snapshot& snapshot) {
  if constexpr (requires { snapshot.session_id; }) {
    if constexpr (StringMember<std::remove_cvref_t<decltype(snapshot.session_id)>>) {
      return string_value(snapshot.session_id);
    }
  }
  return {};
}

// The session id of a message's snapshot; empty when the type has no snapshot member or the
// snapshot is unset or not a message.
template <class Message>
[[nodiscard]] std::string session_id_of(const Message& message) {
  if constexpr (requires { message.snapshot; }) {
    if constexpr (MessageMember<std::remove_cvref_t<decltype(message.snapshot)>>) {
      if (message.snapshot) return snapshot_session_id(*message.snapshot);
    }
  }
  return {};
}

// The last step: the message's own non-empty string request id, with its snapshot's session id.
template <class Message>
[[nodiscard]] std::optional<protocol::v2::OperationRef> ref_from_request_id(
    const Message& message) {
  if constexpr (requires { message.request_id; }) {
    if constexpr (StringMember<std::remove_cvref_t<decltype(message.request_id)>>) {
      const std::string& request_id = string_value(message.request_id);
      if (request_id.empty()) return std::nullopt;
      protocol::v2::OperationRef ref;
      ref.session_id = session_id_of(message);
      ref.request_id = request_id;
      return ref;
    }
  }
  return std::nullopt;
}

// Descends into the "context" member when the type has one: unset or not a message, no reference.
template <class Message>
[[nodiscard]] std::optional<protocol::v2::OperationRef> ref_from_context(const Message& message) {
  if constexpr (requires { message.context; }) {
    using Context = std::remove_cvref_t<decltype(message.context)>;
    if constexpr (MessageMember<Context>) {
      if (!message.context) return std::nullopt;
      return ref_from_request_id(*message.context);
    } else {
      return std::nullopt;
    }
  } else {
    return ref_from_request_id(message);
  }
}

// Descends into the "file" member when the type has one (the export records carry the context of
// the operation they record inside it): unset or not a message, no reference.
template <class Message>
[[nodiscard]] std::optional<protocol::v2::OperationRef> ref_from_file(const Message& message) {
  if constexpr (requires { message.file; }) {
    using File = std::remove_cvref_t<decltype(message.file)>;
    if constexpr (MessageMember<File>) {
      if (!message.file) return std::nullopt;
      return ref_from_context(*message.file);
    } else {
      return std::nullopt;
    }
  } else {
    return ref_from_context(message);
  }
}

}  // namespace operation_ref_detail

// The reference of a request: the request id of its operation context (reached through "file"
// first where the type has one) with the session id of that context's snapshot, and always an
// empty method, since the sidecar matches an operation by session and request id alone. None when
// the context is missing or its request id is empty; a missing snapshot leaves the session id
// empty. Derived anew for every call; nothing is cached.
template <class Request>
[[nodiscard]] std::optional<protocol::v2::OperationRef> operation_ref_of(const Request& request) {
  return operation_ref_detail::ref_from_file(request);
}

}  // namespace wendle::editor::codec

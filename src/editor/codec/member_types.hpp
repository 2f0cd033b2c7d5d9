// What the codec needs to know of a generated struct's member types: whether a member holds one
// value or none (std::optional, protocol::Owned), a list, a map or bytes, whether a type is a
// generated message, when a member counts as set, and the branches of a oneof.
#pragma once

#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "protocol/owned.hpp"

namespace wendle::editor::codec::walk {

template <class T>
struct Held {
  static constexpr bool optional = false;
};
template <class T>
struct Held<std::optional<T>> {
  static constexpr bool optional = true;
  using type = T;
};
template <class T>
struct Held<protocol::Owned<T>> {
  static constexpr bool optional = true;
  using type = T;
};

template <class T>
inline constexpr bool kIsList = false;
template <class T, class A>
inline constexpr bool kIsList<std::vector<T, A>> = !std::is_same_v<T, std::uint8_t>;

template <class T>
inline constexpr bool kIsMap = false;
template <class K, class V, class C, class A>
inline constexpr bool kIsMap<std::map<K, V, C, A>> = true;

using Bytes = std::vector<std::uint8_t>;

template <class T>
concept GeneratedMessage = requires {
  T::type_name;
};

// Whether a member counts as set: present when it tracks presence, not empty for lists, maps,
// strings and bytes, not the default value for any other scalar (-0.0 has bits of its own).
template <class T>
bool is_set(const T& member) {
  if constexpr (Held<T>::optional) {
    return member.has_value();
  } else if constexpr (std::is_same_v<T, double>) {
    return std::bit_cast<std::uint64_t>(member) != 0;
  } else if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<std::uint32_t>(member) != 0;
  } else if constexpr (requires { member.empty(); }) {
    return !member.empty();
  } else if constexpr (requires { member.encoded_size(); }) {
    // A message held by value counts as set exactly when its encoding writes it.
    return member.encoded_size() != 0;
  } else {
    return member != T{};
  }
}

// The branch numbers of a oneof, each with its variant index (1, 2, ...).
template <std::uint32_t... Numbers, class Body>
void for_each_branch(Body&& body) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (body(std::integral_constant<std::size_t, I + 1>{}, Numbers), ...);
  }
  (std::make_index_sequence<sizeof...(Numbers)>{});
}

template <std::size_t I, class Union>
const auto* branch_if(const Union& value) {
  return std::get_if<I>(&static_cast<const typename Union::Variant&>(value));
}

template <std::size_t I, class Union>
using BranchType = std::variant_alternative_t<I, typename Union::Variant>;

}  // namespace wendle::editor::codec::walk

// Records the layout of a generated struct (struct_layout.hpp): one visit of a default struct
// through its visit_fields, noting each member's offset and its type's MemberOps. Only the
// recording is compiled per message type; MemberOps are compiled once per member type, and the
// writing and reading that use them (struct_to_json.hpp, struct_from_json.hpp) once for all types.
//
// Include this header only where struct walks are instantiated; it needs each recorded type's
// visit_fields (protocol/messages/fields.hpp) to be visible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "editor/codec/member_types.hpp"
#include "editor/codec/struct_layout.hpp"

namespace wendle::editor::codec::walk {

// Types are matched exactly, with no conversions, so a member type that is neither listed here nor
// a generated message stops the build instead of being read as something close to it.
template <class T>
constexpr ValueType value_type_of() {
  if constexpr (std::is_same_v<T, bool>) {
    return ValueType::bool_;
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return ValueType::int32;
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return ValueType::int64;
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return ValueType::uint32;
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    return ValueType::uint64;
  } else if constexpr (std::is_same_v<T, float>) {
    return ValueType::float_;
  } else if constexpr (std::is_same_v<T, double>) {
    return ValueType::double_;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return ValueType::string;
  } else if constexpr (std::is_same_v<T, Bytes>) {
    return ValueType::bytes;
  } else {
    static_assert(GeneratedMessage<T>, "a member type the codec does not know");
    return ValueType::message;
  }
}

// One shared object per type, built on the first call and never changed, so callers may keep its
// address.
template <class T>
const void* default_of() {
  static const T value{};
  return &value;
}

template <class T>
const std::type_info* message_type_of() {
  // Null for scalars. StructWriter::nested refuses a value whose type here is null or differs from
  // the plan entry's type, before it casts the address.
  if constexpr (GeneratedMessage<T>)
    return &typeid(T);
  else
    return nullptr;
}

template <class T>
MemberOps make_member_ops() {
  // Each branch below sets only the pointers its kind of holding supports and the rest stay null,
  // so a caller must look at holding before calling through one.
  MemberOps ops;
  ops.is_set = [](const void* member) { return is_set(*static_cast<const T*>(member)); };
  ops.default_member = &default_of<T>;
  if constexpr (Held<T>::optional) {
    using Value = typename Held<T>::type;
    ops.holding = Holding::optional;
    ops.value = value_type_of<Value>();
    ops.message_type = message_type_of<Value>();
    ops.held = [](const void* member) -> const void* {
      const T& held = *static_cast<const T*>(member);
      // The address points into the member itself and is no longer good once the member is emptied
      // or emplaced again.
      return held ? &*held : nullptr;
    };
    ops.default_held = &default_of<Value>;
    // Any earlier value is destroyed first, so filling starts from defaults and not from
    // leftovers.
    ops.emplace_held = [](void* member) -> void* { return &static_cast<T*>(member)->emplace(); };
  } else if constexpr (kIsList<T>) {
    using Value = typename T::value_type;
    ops.holding = Holding::list;
    ops.value = value_type_of<Value>();
    ops.message_type = message_type_of<Value>();
    ops.size = [](const void* member) { return static_cast<const T*>(member)->size(); };
    ops.clear = [](void* member, std::size_t items) {
      auto& list = *static_cast<T*>(member);
      // Emptying first spares reserve from moving old elements. With items = 3, the next three
      // appends do not reallocate, so addresses they return hold; a fourth append may move them
      // all.
      list.clear();
      list.reserve(items);
    };
    // std::vector<bool> packs its elements as bits, which have no address to return, so they pass
    // by value. The writer's list loop tells the two cases apart by whether bool_element is null.
    if constexpr (std::is_same_v<Value, bool>) {
      ops.bool_element = [](const void* member, std::size_t index) -> bool {
        return (*static_cast<const T*>(member))[index];
      };
      ops.append_bool = [](void* member, bool value) { static_cast<T*>(member)->push_back(value); };
    } else {
      // The index is not checked; it must be below size().
      ops.element = [](const void* member, std::size_t index) -> const void* {
        return &(*static_cast<const T*>(member))[index];
      };
      ops.append = [](void* member) -> void* { return &static_cast<T*>(member)->emplace_back(); };
    }
  } else if constexpr (kIsMap<T>) {
    using Value = typename T::mapped_type;
    ops.holding = Holding::map;
    ops.value = value_type_of<Value>();
    ops.message_type = message_type_of<Value>();
    ops.size = [](const void* member) { return static_cast<const T*>(member)->size(); };
    ops.clear = [](void* member, std::size_t) { static_cast<T*>(member)->clear(); };
    // Maps with other key types keep string_keys false and both pointers null; the writer then
    // accepts such a map only when it is empty, as an empty object.
    if constexpr (std::is_same_v<typename T::key_type, std::string>) {
      ops.string_keys = true;
      ops.insert = [](void* member, std::string_view key) -> void* {
        // A key already present keeps its value: inserting "a" twice returns the same address,
        // with whatever the first filling left there.
        return &static_cast<T*>(member)->try_emplace(std::string{key}).first->second;
      };
      ops.each_entry = [](const void* member, MapEntryVisitor visit, void* context) {
        for (const auto& [key, value] : *static_cast<const T*>(member)) {
          if (!visit(context, key, &value)) return false;
        }
        return true;
      };
    }
  } else {
    ops.value = value_type_of<T>();
    ops.message_type = message_type_of<T>();
    ops.message_by_value = GeneratedMessage<T>;
  }
  return ops;
}

// The one MemberOps of a member type.
template <class T>
const MemberOps* member_ops() {
  // Two members of the same C++ type, even in different structs, share this one object.
  static const MemberOps ops = make_member_ops<T>();
  return &ops;
}

template <std::size_t I, class Union>
const void* branch_at(const void* oneof) {
  return branch_if<I>(*static_cast<const Union*>(oneof));
}

// The branch is picked by position, not by type, so two branches of the same C++ type remain
// distinct.
template <std::size_t I, class Union>
void* emplace_branch(void* oneof) {
  return &static_cast<Union*>(oneof)->template emplace<I>();
}

class LayoutRecorder {
 public:
  LayoutRecorder(const void* base, std::vector<MemberSlot>& out) : base_{base}, out_{out} {}

  template <class T>
  void field(std::uint32_t number, const T& member) {
    // The slot's field pointer stays null here; the writer's object and tuple walks dereference
    // it, so it must be set before they use the slot.
    out_.push_back(MemberSlot{.number = number, .offset = offset(&member), .ops = member_ops<T>()});
  }

  template <std::uint32_t... Numbers, class Union>
  void oneof(const Union& value) {
    // Every branch gets its own slot at the same offset: numbers 4, 5 and 6 give three slots that
    // differ in number and functions.
    for_each_branch<Numbers...>([&](auto index, std::uint32_t number) {
      // The position travels in the argument's type, because a function parameter's value cannot
      // serve as a template argument.
      constexpr std::size_t kIndex = decltype(index)::value;
      out_.push_back(MemberSlot{.number = number,
                                .offset = offset(&value),
                                .ops = member_ops<BranchType<kIndex, Union>>(),
                                .branch = &branch_at<kIndex, Union>,
                                .emplace_branch = &emplace_branch<kIndex, Union>});
    });
  }

 private:
  std::size_t offset(const void* member) const {
    // A distance in bytes, meaningful only for a member inside the object at base_: a struct at
    // 1000 with a member at 1024 gives 24, which then fits every struct of that type.
    return static_cast<std::size_t>(static_cast<const char*>(member) -
                                    static_cast<const char*>(base_));
  }

  const void* base_;
  std::vector<MemberSlot>& out_;
};

// The members of M in the order its visit_fields gives them.
template <class M>
void record_layout(std::vector<MemberSlot>& out) {
  // Only offsets and shared pointers outlive this sample. Slots are appended to out without
  // clearing it, so recording twice into one vector would duplicate them.
  const M sample{};
  LayoutRecorder recorder{&sample, out};
  visit_fields(sample, recorder);
}

}  // namespace wendle::editor::codec::walk

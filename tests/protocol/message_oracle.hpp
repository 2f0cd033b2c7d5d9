// The oracle: for every message type, random messages go through our message code and through
// libprotobuf (dynamic messages over the carried descriptor set) in both directions, and the two
// must agree field by field. The only differences allowed are those of the message code's rules:
// libprotobuf writes map entries' default keys and values, which ours leaves out, so bytes are
// compared only for types without maps; values always.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "protocol/descriptor_set.hpp"
#include "protocol/message_codec.hpp"
#include "protocol/messages/fields.hpp"

namespace wendle::protocol::oracle {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// The carried schema, loaded once for all tests of the process.
class SchemaPool {
 public:
  // The pool is built during the first call and shared from then on; initialization of a local
  // static runs once even when threads race for it.
  static SchemaPool& get() {
    static SchemaPool pool;
    return pool;
  }
  // Gives null for a name that the schema does not have; check_type asserts on that before using
  // the result.
  const Descriptor* find(std::string_view full_name) const {
    return pool_.FindMessageTypeByName(std::string{full_name});
  }
  // The prototype belongs to the factory, while the message made by New belongs to the caller. The
  // message still uses the factory's type data, so it must not outlive the pool.
  std::unique_ptr<Message> make(const Descriptor* type) {
    return std::unique_ptr<Message>{factory_.GetPrototype(type)->New()};
  }

 private:
  SchemaPool() {
    google::protobuf::FileDescriptorSet set;
    const auto bytes = sidecar_descriptor_set();
    // No check means anything without the schema, so a failure here ends the process instead of
    // one test.
    if (!set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) std::abort();
    for (const auto& file : set.file()) {
      // BuildFile needs the imports of a file to be in the pool already, so the descriptor set has
      // to list each file after those it depends on.
      if (pool_.BuildFile(file) == nullptr) std::abort();
    }
  }
  google::protobuf::DescriptorPool pool_;
  // Declared after pool_ and so destroyed before it, since the factory's prototypes refer to the
  // pool's descriptors.
  google::protobuf::DynamicMessageFactory factory_{&pool_};
};

inline std::string serialize_deterministic(const Message& message) {
  std::string out;
  {
    // The streams live in an inner scope because their buffer may be larger than what was written.
    // Destroying the coded stream trims the string to its real length, which has to happen before
    // out is returned.
    google::protobuf::io::StringOutputStream stream{&out};
    google::protobuf::io::CodedOutputStream coded{&stream};
    // Sorts map entries by key; otherwise their order could change from one run to the next.
    coded.SetSerializationDeterministic(true);
    message.SerializeToCodedStream(&coded);
  }
  return out;
}

// Searches the type and the types of its message fields, depth first. The set stops the search on
// recursive types, and the caller passes it in empty. Returning false for a type already seen
// loses nothing: its fields are covered by the earlier call, and a map found there ends the whole
// search with true.
inline bool has_map(const Descriptor* type, std::set<const Descriptor*>& seen) {
  if (!seen.insert(type).second) return false;
  for (int i = 0; i < type->field_count(); ++i) {
    const auto* field = type->field(i);
    if (field->is_map()) return true;
    if (field->message_type() != nullptr && has_map(field->message_type(), seen)) return true;
  }
  return false;
}

// Random values, reproducible from the seed.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_{seed} {}

  bool chance(double p) { return std::bernoulli_distribution{p}(engine_); }
  // A number from 0 to n - 1, so n must be at least 1.
  int below(int n) { return std::uniform_int_distribution<int>{0, n - 1}(engine_); }
  std::uint64_t bits() { return engine_(); }
  // Magnitudes spread over every varint length.
  std::uint64_t number() {
    // The bit width is drawn first, then the bits. A plain 64-bit draw would almost always need a
    // nine- or ten-byte varint. Width 0 gives 0, and width 7 gives 0 to 127, which fits in one
    // byte.
    const int width = below(65);
    // Width 64 takes its own path because shifting a 64-bit value by 64 is undefined.
    return width == 64 ? bits() : bits() & ((std::uint64_t{1} << width) - 1);
  }
  double real() {
    // One draw in four is exactly 0.0, the default, one is a whole number of any magnitude, and
    // the other two are fractions. None is NaN, which would differ from itself in the comparison.
    switch (below(4)) {
      case 0:
        return 0.0;
      case 1:
        return static_cast<double>(static_cast<std::int64_t>(number()));
      default:
        return std::uniform_real_distribution<double>{-1e6, 1e6}(engine_);
    }
  }
  std::string text() {
    // Each piece is one complete UTF-8 character, of one to four bytes. Joining whole pieces keeps
    // the text valid UTF-8, as libprotobuf requires of proto3 strings.
    static const std::vector<std::string> pieces = {
        "a", "Z", "0", " ", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "_"};
    std::string out;
    for (int n = below(7); n > 0; --n)
      out += pieces[static_cast<std::size_t>(below(static_cast<int>(pieces.size())))];
    return out;
  }
  std::vector<std::uint8_t> bytes() {
    // Zero to five bytes of any value, including ones that are not valid UTF-8.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(below(6)));
    for (auto& byte : out) byte = static_cast<std::uint8_t>(bits());
    return out;
  }

 private:
  // Every draw moves the engine on, so adding or removing one changes all later values of the same
  // seed. The standard fixes the engine's output but not that of the distributions, so another
  // standard library may produce other messages.
  std::mt19937_64 engine_;
};

// The top message is at depth 0. From depth 5 on, both fillers add no further messages, which ends
// the recursion for types that contain themselves.
inline constexpr int kMaxDepth = 5;

// Fills a dynamic message at random through reflection.
inline void fill_dynamic(Message& message, Random& random, int depth) {
  // Each field is handled by the first case that fits: oneof, map, repeated, message, then scalar.
  // The order matters, because a map also counts as repeated and a oneof branch may itself be a
  // message or a scalar.
  const auto* type = message.GetDescriptor();
  const auto* reflection = message.GetReflection();
  // Takes the target as a parameter because a map's scalar value is set on the entry and not on
  // the message being filled.
  const auto set_scalar = [&](Message& target, const FieldDescriptor* field) {
    const auto* r = target.GetReflection();
    switch (field->cpp_type()) {
      case FieldDescriptor::CPPTYPE_BOOL:
        r->SetBool(&target, field, random.chance(0.5));
        break;
      case FieldDescriptor::CPPTYPE_INT32:
        r->SetInt32(&target, field, static_cast<std::int32_t>(random.number()));
        break;
      case FieldDescriptor::CPPTYPE_INT64:
        r->SetInt64(&target, field, static_cast<std::int64_t>(random.number()));
        break;
      case FieldDescriptor::CPPTYPE_UINT32:
        r->SetUInt32(&target, field, static_cast<std::uint32_t>(random.number()));
        break;
      case FieldDescriptor::CPPTYPE_UINT64:
        r->SetUInt64(&target, field, random.number());
        break;
      case FieldDescriptor::CPPTYPE_DOUBLE:
        r->SetDouble(&target, field, random.real());
        break;
      case FieldDescriptor::CPPTYPE_ENUM:
        // Draws -2 to 9 without asking the enum which numbers it names, so unnamed and negative
        // numbers can occur.
        r->SetEnumValue(&target, field, random.below(12) - 2);
        break;
      case FieldDescriptor::CPPTYPE_STRING:
        // Strings and bytes share one C++ type in reflection, but just the bytes fields may hold
        // arbitrary byte values.
        if (field->type() == FieldDescriptor::TYPE_BYTES) {
          const auto bytes = random.bytes();
          r->SetString(&target, field, std::string{bytes.begin(), bytes.end()});
        } else {
          r->SetString(&target, field, random.text());
        }
        break;
      default:
        break;
    }
  };
  // Covers three element types. A schema that gains another repeated scalar type makes the test
  // fail here, where an empty list would leave that type unchecked without notice.
  const auto add_scalar = [&](const FieldDescriptor* field) {
    switch (field->cpp_type()) {
      case FieldDescriptor::CPPTYPE_UINT32:
        reflection->AddUInt32(&message, field, static_cast<std::uint32_t>(random.number()));
        break;
      case FieldDescriptor::CPPTYPE_DOUBLE:
        reflection->AddDouble(&message, field, random.real());
        break;
      case FieldDescriptor::CPPTYPE_STRING:
        reflection->AddString(&message, field, random.text());
        break;
      default:
        ADD_FAILURE() << field->full_name() << ": no random values for this repeated type";
    }
  };
  std::set<const google::protobuf::OneofDescriptor*> oneofs_done;
  for (int i = 0; i < type->field_count(); ++i) {
    const auto* field = type->field(i);
    // The synthetic oneof that protobuf makes for a proto3 optional field does not count here, so
    // such a field goes on to the presence draw further down.
    if (const auto* oneof = field->real_containing_oneof(); oneof != nullptr) {
      // The whole oneof is settled at its first member, and the later members are skipped. Thanks
      // to the short circuit, the draw that leaves it empty is made once per oneof.
      if (!oneofs_done.insert(oneof).second || random.chance(0.2)) continue;
      // Picks among all branches, whichever member led here, so each branch is equally likely.
      const auto* chosen = oneof->field(random.below(oneof->field_count()));
      if (chosen->message_type() != nullptr) {
        if (depth >= kMaxDepth) continue;
        fill_dynamic(*reflection->MutableMessage(&message, chosen), random, depth + 1);
      } else {
        set_scalar(message, chosen);
      }
      continue;
    }
    if (field->is_map()) {
      if (depth >= kMaxDepth) continue;
      std::set<std::string> keys;
      for (int n = random.below(4); n > 0; --n) {
        // One entry per key, as a map holds them.
        const std::string key = random.chance(0.2) ? std::string{} : random.text();
        // A repeated key is dropped, so there may be fewer entries than n. Added twice, it would
        // be two records for libprotobuf's reflection but one entry in our map.
        if (!keys.insert(key).second) continue;
        Message* entry = reflection->AddMessage(&message, field);
        const auto* entry_type = entry->GetDescriptor();
        entry->GetReflection()->SetString(entry, entry_type->map_key(), key);
        const auto* value = entry_type->map_value();
        // In one entry out of five the value stays unset, which covers values at their default.
        if (random.chance(0.8)) {
          if (value->message_type() != nullptr) {
            fill_dynamic(*entry->GetReflection()->MutableMessage(entry, value), random, depth + 1);
          } else {
            set_scalar(*entry, value);
          }
        }
      }
      continue;
    }
    if (field->is_repeated()) {
      for (int n = random.below(4); n > 0; --n) {
        if (field->message_type() != nullptr) {
          if (depth >= kMaxDepth) break;
          fill_dynamic(*reflection->AddMessage(&message, field), random, depth + 1);
        } else {
          add_scalar(field);
        }
      }
      continue;
    }
    if (field->message_type() != nullptr) {
      if (depth < kMaxDepth && random.chance(0.6)) {
        // MutableMessage marks the field as present even when the filling adds nothing, so present
        // but empty messages occur.
        fill_dynamic(*reflection->MutableMessage(&message, field), random, depth + 1);
      }
      continue;
    }
    // A field with presence that passes this draw may still be given its default value, which
    // covers presence at the default.
    if (field->has_presence() && random.chance(0.4)) continue;
    if (!field->has_presence() && random.chance(0.3)) continue;  // stays at its default
    set_scalar(message, field);
  }
}

// Generated messages are recognized by their static type_name member. The filler and the comparer
// use this to tell a message to be walked from a plain value.
template <class T>
concept GeneratedMessage = requires {
  T::type_name;
};

// Fills one of our messages at random, field by field, through its field visitor.
class OurFiller {
 public:
  // Nested fillers share the caller's Random by reference, so one seed determines the whole tree
  // of messages.
  OurFiller(Random& random, int depth) : random_{random}, depth_{depth} {}

  // The field number is not needed: the C++ type of the member selects the fill overload.
  template <class Member>
  void field(int, Member& member) {
    fill(member);
  }

  // Index 0 of the variant is the empty state, so a oneof with three branches draws from 0 to 3,
  // and 0 leaves it unset.
  template <int... Numbers, class Union>
  void oneof(Union& value) {
    const int chosen = random_.below(static_cast<int>(sizeof...(Numbers)) + 1);
    choose(value, chosen, std::make_index_sequence<sizeof...(Numbers) + 1>{});
  }

 private:
  // Turns the run-time choice into a compile-time index: the fold visits each I, and just the one
  // equal to chosen runs.
  template <class Union, std::size_t... I>
  void choose(Union& value, int chosen, std::index_sequence<I...>) {
    ((static_cast<int>(I) == chosen && I > 0 ? fill_branch<I>(value) : void()), ...);
  }
  // Instantiated for index 0 too, although choose does not run it there; hence the compile-time
  // guard around the filling.
  template <std::size_t I, class Union>
  void fill_branch(Union& value) {
    using Branch = std::variant_alternative_t<I, typename Union::Variant>;
    if constexpr (GeneratedMessage<Branch>) {
      // At the depth limit the oneof stays empty, as in fill_dynamic. The next condition does the
      // same for Owned, recognized by an emplace that takes no arguments.
      if (depth_ >= kMaxDepth) return;
    } else if constexpr (requires(Branch b) { b.emplace(); }) {
      if (depth_ >= kMaxDepth) return;
    }
    if constexpr (I > 0) {
      // Emplacing selects the branch, so it counts as set even if the value drawn for it is the
      // default.
      auto& branch = value.template emplace<I>();
      if constexpr (requires { branch.emplace(); } &&
                    !std::is_same_v<Branch, std::vector<std::uint8_t>>) {
        fill(branch.emplace());  // a branch holds its message, never an empty Owned
      } else {
        fill(branch);
      }
    }
  }

  void fill(bool& v) { v = random_.chance(0.5); }
  // Keeps the low 32 bits, which gives negative numbers as well. Enum fields come here too, as the
  // int32 comparison below shows.
  void fill(std::int32_t& v) { v = static_cast<std::int32_t>(random_.number()); }
  void fill(std::uint32_t& v) { v = static_cast<std::uint32_t>(random_.number()); }
  void fill(std::int64_t& v) { v = static_cast<std::int64_t>(random_.number()); }
  void fill(std::uint64_t& v) { v = random_.number(); }
  void fill(double& v) { v = random_.real(); }
  void fill(std::string& v) { v = random_.text(); }
  void fill(std::vector<std::uint8_t>& v) { v = random_.bytes(); }

  template <GeneratedMessage T>
  void fill(T& message) {
    OurFiller inner{random_, depth_ + 1};
    visit_fields(message, inner);
  }
  // Without presence, nothing is stored. Otherwise the value is created first and then filled, so
  // an optional can be present at its default.
  template <class T>
  void fill(std::optional<T>& value) {
    if constexpr (GeneratedMessage<T>) {
      if (depth_ >= kMaxDepth || !random_.chance(0.6)) return;
    } else if (!random_.chance(0.6)) {
      return;
    }
    fill(value.emplace());
  }
  template <class T>
  void fill(Owned<T>& value) {
    if (depth_ >= kMaxDepth || !random_.chance(0.6)) return;
    fill(value.emplace());
  }
  // Adds zero to three elements to whatever the list holds. A byte vector does not come here,
  // because the non-template overload is the better match.
  template <class T>
  void fill(std::vector<T>& values) {
    if constexpr (GeneratedMessage<T>) {
      if (depth_ >= kMaxDepth) return;
    }
    for (int n = random_.below(4); n > 0; --n) fill(values.emplace_back());
  }
  template <class V>
  void fill(wire::Map<V>& map) {
    if (depth_ >= kMaxDepth) return;
    for (int n = random_.below(4); n > 0; --n) {
      V value{};
      // Leaves one value in five at its default, which our encoder omits from the entry.
      if (random_.chance(0.8)) fill(value);
      // A key drawn twice replaces the earlier value, so the map may end up with fewer entries
      // than n.
      map.insert_or_assign(random_.chance(0.2) ? std::string{} : random_.text(), std::move(value));
    }
  }
  // Where the filler wants a scalar of a oneof or a map and the value is a plain scalar.
  template <class T>
  requires(!GeneratedMessage<T>) void fill(T&) = delete;

  Random& random_;
  int depth_;
};

// Compares one of our messages with a libprotobuf message of the same type, field by field, and
// collects every difference as text. The templates only walk our message's members; everything
// that reads libprotobuf's side or writes a difference is compiled once, not once for each of the
// hundreds of message types.
class Comparer {
 public:
  // Keeps references to the message and the list, so both must outlive the comparer. The path in
  // where_ grows with each nested comparer, while all of them append to the same list.
  Comparer(const Message& theirs, std::string where, std::vector<std::string>& differences)
      : theirs_{theirs},
        reflection_{*theirs.GetReflection()},
        type_{*theirs.GetDescriptor()},
        where_{std::move(where)},
        differences_{differences} {}

  // A number that the descriptor does not know is recorded as a difference, and the walk goes on
  // with the next field.
  template <class Member>
  void field(int number, Member& member) {
    if (const auto* field = field_numbered(number)) compare_field(field, member);
  }

  template <int... Numbers, class Union>
  void oneof(Union& value) {
    static constexpr int numbers[] = {Numbers...};
    // With different branches set there is no common value to compare, so the one difference
    // recorded is enough.
    if (!branch_agrees(numbers, value.index())) return;
    compare_branch(value, std::make_index_sequence<sizeof...(Numbers) + 1>{}, numbers);
  }

 private:
  const FieldDescriptor* field_numbered(int number) {
    const auto* field = type_.FindFieldByNumber(number);
    if (field == nullptr) differences_.push_back(where_ + ": no field " + std::to_string(number));
    return field;
  }

  // Whether their message has the branch set that ours holds (index 0: none).
  bool branch_agrees(std::span<const int> numbers, std::size_t index) {
    int set_number = 0;
    for (const int number : numbers) {
      if (reflection_.HasField(theirs_, type_.FindFieldByNumber(number))) set_number = number;
    }
    // Variant index k stands for the k-th listed field number: with numbers 1, 2 and 3, index 2
    // means field 2. Zero stands for no branch on both sides, as field numbers start at 1.
    const int our_number = index == 0 ? 0 : numbers[index - 1];
    if (set_number == our_number) return true;
    differences_.push_back(where_ + ": oneof branch " + std::to_string(our_number) + " vs " +
                           std::to_string(set_number));
    return false;
  }

  template <class Union, std::size_t... I, std::size_t N>
  void compare_branch(Union& value, std::index_sequence<I...>, const int (&numbers)[N]) {
    (compare_branch_at<I>(value, numbers), ...);
  }
  template <std::size_t I, class Union, std::size_t N>
  void compare_branch_at(Union& value, const int (&numbers)[N]) {
    if constexpr (I > 0) {
      if (value.index() == I)
        compare_value(type_.FindFieldByNumber(numbers[I - 1]), theirs_, std::get<I>(value), -1);
    }
  }

  // Lists of different length are reported once and not compared element by element, which also
  // keeps the reflection calls within range.
  bool sizes_agree(const FieldDescriptor* field, std::size_t ours) {
    const auto theirs = static_cast<std::size_t>(reflection_.FieldSize(theirs_, field));
    if (theirs == ours) return true;
    differences_.push_back(where_ + "." + field->name() + ": " + std::to_string(ours) +
                           " elements vs " + std::to_string(theirs));
    return false;
  }

  // Whether both have the field or neither; true also when both have it.
  bool presence_agrees(const FieldDescriptor* field, bool ours) {
    if (reflection_.HasField(theirs_, field) == ours) return true;
    differences_.push_back(where_ + "." + field->name() + ": presence differs");
    return false;
  }

  template <class Member>
  void compare_field(const FieldDescriptor* field, Member& member) {
    // The order of these tests matters. Maps are recognized by key_type and lists by push_back,
    // which strings and byte vectors have as well, so those two are excluded and end up as plain
    // values. Optionals and Owned are recognized by has_value.
    if constexpr (requires { typename Member::key_type; }) {
      compare_map(field, member);
    } else if constexpr (requires { member.push_back(member.front()); } &&
                         !std::is_same_v<Member, std::string> &&
                         !std::is_same_v<Member, std::vector<std::uint8_t>>) {
      if (!sizes_agree(field, member.size())) return;
      for (std::size_t i = 0; i < member.size(); ++i)
        compare_value(field, theirs_, member[i], static_cast<int>(i));
    } else if constexpr (requires { member.has_value(); }) {
      // The second has_value is needed because the presence also agrees when both sides lack the
      // field.
      if (presence_agrees(field, member.has_value()) && member.has_value())
        compare_value(field, theirs_, *member, -1);
    } else {
      compare_value(field, theirs_, member, -1);
    }
  }

  // Their map's entries by key, when it has as many as ours.
  std::optional<std::map<std::string, const Message*>> map_entries(const FieldDescriptor* field,
                                                                   std::size_t ours) {
    // Reflection shows a map as a repeated field of entry messages in no promised order, so the
    // entries are indexed by key. The pointers refer to entries owned by theirs_.
    const int size = reflection_.FieldSize(theirs_, field);
    std::map<std::string, const Message*> entries;
    for (int i = 0; i < size; ++i) {
      const Message& entry = reflection_.GetRepeatedMessage(theirs_, field, i);
      entries[entry.GetReflection()->GetString(entry, entry.GetDescriptor()->map_key())] = &entry;
    }
    if (entries.size() == ours) return entries;
    differences_.push_back(where_ + "." + field->name() + ": " + std::to_string(ours) +
                           " entries vs " + std::to_string(entries.size()));
    return std::nullopt;
  }

  template <class V>
  void compare_map(const FieldDescriptor* field, wire::Map<V>& map) {
    const auto entries = map_entries(field, map.size());
    if (!entries) return;
    // The counts are already equal, so finding each of our keys on their side is enough to show
    // that the key sets match.
    for (auto& [key, value] : map) {
      const auto it = entries->find(key);
      if (it == entries->end()) {
        differences_.push_back(where_ + "." + field->name() + ": key " + key + " missing");
        continue;
      }
      // The value is read from the entry, which is why compare_value takes the owner separately.
      // An entry without a value reads as the default on their side.
      compare_value(it->second->GetDescriptor()->map_value(), *it->second, value, -1);
    }
  }

  // Where a value sits: a singular field (index -1) or a repeated element.
  std::string path(const FieldDescriptor* field, int index) const {
    return where_ + "." + field->name() + (index >= 0 ? "[" + std::to_string(index) + "]" : "");
  }
  void differ(const FieldDescriptor* field, int index, const std::string& ours,
              const std::string& theirs) {
    differences_.push_back(path(field, index) + ": " + ours + " vs " + theirs);
  }
  // For a message field that is not set, GetMessage returns the default instance, so the
  // comparison can descend without a null check.
  const Message& sub_message(const FieldDescriptor* field, const Message& owner, int index) {
    const auto& r = *owner.GetReflection();
    return index >= 0 ? r.GetRepeatedMessage(owner, field, index) : r.GetMessage(owner, field);
  }

  // Messages are walked by a nested comparer, an Owned is unwrapped and handled again, and
  // anything else goes to the compare_scalar overload for its type.
  template <class T>
  void compare_value(const FieldDescriptor* field, const Message& owner, T& ours, int index) {
    if constexpr (GeneratedMessage<T>) {
      Comparer inner{sub_message(field, owner, index), path(field, index), differences_};
      visit_fields(ours, inner);
    } else if constexpr (requires { ours.emplace(); }) {  // Owned<T>
      // An empty Owned has nothing to compare here; for a singular field, compare_field has
      // already checked its presence.
      if (ours.has_value()) compare_value(field, owner, *ours, index);
    } else {
      compare_scalar(field, owner, ours, index);
    }
  }

  void compare_scalar(const FieldDescriptor* field, const Message& owner, const std::string& ours,
                      int index) {
    const auto& r = *owner.GetReflection();
    const std::string theirs =
        index >= 0 ? r.GetRepeatedString(owner, field, index) : r.GetString(owner, field);
    if (theirs != ours) differ(field, index, ours, theirs);
  }
  void compare_scalar(const FieldDescriptor* field, const Message& owner,
                      const std::vector<std::uint8_t>& ours, int index) {
    const auto& r = *owner.GetReflection();
    const std::string theirs =
        index >= 0 ? r.GetRepeatedString(owner, field, index) : r.GetString(owner, field);
    if (theirs != std::string(ours.begin(), ours.end()))
      differ(field, index, "bytes", "other bytes");
  }
  // Compared exactly and without tolerance, since both sides carry the same eight bytes.
  void compare_scalar(const FieldDescriptor* field, const Message& owner, double ours, int index) {
    const auto& r = *owner.GetReflection();
    const double theirs =
        index >= 0 ? r.GetRepeatedDouble(owner, field, index) : r.GetDouble(owner, field);
    if (theirs != ours) differ(field, index, std::to_string(ours), std::to_string(theirs));
  }
  // Reads singular values; the index serves just the path in the text. The lists that fill_dynamic
  // can produce hold uint32, double, string or message elements.
  void compare_scalar(const FieldDescriptor* field, const Message& owner, bool ours, int index) {
    if (owner.GetReflection()->GetBool(owner, field) != ours)
      differ(field, index, std::to_string(ours), "the other");
  }
  void compare_scalar(const FieldDescriptor* field, const Message& owner, std::uint32_t ours,
                      int index) {
    const auto& r = *owner.GetReflection();
    const auto theirs =
        index >= 0 ? r.GetRepeatedUInt32(owner, field, index) : r.GetUInt32(owner, field);
    if (theirs != ours) differ(field, index, std::to_string(ours), std::to_string(theirs));
  }
  void compare_scalar(const FieldDescriptor* field, const Message& owner, std::uint64_t ours,
                      int index) {
    const auto theirs = owner.GetReflection()->GetUInt64(owner, field);
    if (theirs != ours) differ(field, index, std::to_string(ours), std::to_string(theirs));
  }
  void compare_scalar(const FieldDescriptor* field, const Message& owner, std::int64_t ours,
                      int index) {
    const auto theirs = owner.GetReflection()->GetInt64(owner, field);
    if (theirs != ours) differ(field, index, std::to_string(ours), std::to_string(theirs));
  }
  void compare_scalar(const FieldDescriptor* field, const Message& owner, std::int32_t ours,
                      int index) {
    const auto& r = *owner.GetReflection();
    // Our messages hold enums as plain int32 numbers. Reflection demands the getter that matches
    // the field's type and aborts on the wrong one, so the two cases must stay apart.
    const std::int32_t theirs = field->cpp_type() == FieldDescriptor::CPPTYPE_ENUM
                                    ? r.GetEnumValue(owner, field)
                                    : r.GetInt32(owner, field);
    if (theirs != ours) differ(field, index, std::to_string(ours), std::to_string(theirs));
  }

  const Message& theirs_;
  const Reflection& reflection_;
  const Descriptor& type_;
  std::string where_;
  std::vector<std::string>& differences_;
};

// An empty result means that the two messages agree. The paths start at the type's full name.
template <class T>
std::vector<std::string> differences(T& ours, const Message& theirs) {
  std::vector<std::string> found;
  Comparer comparer{theirs, std::string{T::type_name}, found};
  visit_fields(ours, comparer);
  return found;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += "\n  " + line;
  return text;
}

// One of our messages, of any type, behind the few operations the checks use: the checks are then
// compiled once rather than once for each of the hundreds of message types.
class OurMessage {
 public:
  // Objects are deleted through a pointer to this base, so the destructor must be virtual.
  virtual ~OurMessage() = default;
  // Decodes `bytes` into this message; the decode error's text where that fails.
  virtual std::optional<std::string> decode(const std::string& bytes) = 0;
  virtual void fill(Random& random) = 0;
  virtual std::vector<std::uint8_t> encode() const = 0;
  virtual std::size_t encoded_size() const = 0;
  virtual std::vector<std::string> differences(const Message& theirs) = 0;
};

template <class T>
class TypedMessage final : public OurMessage {
 public:
  std::optional<std::string> decode(const std::string& bytes) override {
    // The reader views the bytes without copying them, so the string has to live until decode
    // returns.
    MessageReader reader{
        std::span{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}};
    auto decoded = T::decode(reader);
    if (!decoded) return decoded.error().text();
    // Replaces the whole message, and just on success; after an error the old content stays.
    message_ = std::move(*decoded);
    return std::nullopt;
  }
  void fill(Random& random) override {
    // Starts at depth 0. Filling appends to lists already present, so check_type makes a new
    // message for each round.
    OurFiller filler{random, 0};
    visit_fields(message_, filler);
  }
  std::vector<std::uint8_t> encode() const override { return message_.encode_to_bytes(); }
  std::size_t encoded_size() const override { return message_.encoded_size(); }
  std::vector<std::string> differences(const Message& theirs) override {
    // The qualification is needed because this member function hides the free function of the same
    // name.
    return oracle::differences(message_, theirs);
  }

 private:
  T message_{};
};

using MakeMessage = std::unique_ptr<OurMessage> (*)();

// Its address is what check_type receives in place of a type, so that function needs no template
// parameter.
template <class T>
std::unique_ptr<OurMessage> make_message() {
  return std::make_unique<TypedMessage<T>>();
}

inline constexpr int kRoundsPerDirection = 12;

// Both directions for one message type.
inline void check_type(std::string_view full_name, MakeMessage make) {
  SCOPED_TRACE(std::string{full_name});
  auto& pool = SchemaPool::get();
  const Descriptor* type = pool.find(full_name);
  ASSERT_NE(type, nullptr) << full_name;
  // libprotobuf writes a map entry's key and value even at their defaults, and keeps their
  // presence; the message code leaves defaults out. So bytes agree only for types without maps,
  // and a map entry type on its own agrees in its values alone.
  std::set<const Descriptor*> seen;
  // A map anywhere below the type is enough to rule out comparing bytes.
  const bool bytes_comparable = !has_map(type, seen) && !type->options().map_entry();
  const bool presence_comparable = !type->options().map_entry();
  // Seeding by name gives each type its own sequence, whatever other types or shards run in the
  // process.
  const auto seed = std::hash<std::string_view>{}(full_name);

  // libprotobuf -> ours -> libprotobuf.
  Random random{seed};
  for (int round = 0; round < kRoundsPerDirection; ++round) {
    auto theirs = pool.make(type);
    fill_dynamic(*theirs, random, 0);
    const std::string bytes = serialize_deterministic(*theirs);
    const auto ours = make();
    const auto decode_error = ours->decode(bytes);
    // The error is dereferenced just when the assertion fails, and then it has a value.
    ASSERT_FALSE(decode_error.has_value()) << full_name << ": " << *decode_error;
    const auto found = ours->differences(*theirs);
    ASSERT_TRUE(found.empty()) << full_name << " decoded from libprotobuf:" << joined(found);
    const auto encoded = ours->encode();
    ASSERT_EQ(encoded.size(), ours->encoded_size()) << full_name;
    if (bytes_comparable) {
      ASSERT_EQ(std::string(encoded.begin(), encoded.end()), bytes)
          << full_name << ": bytes differ";
    }
    // Parses our encoding with libprotobuf, which also covers the types whose bytes were not
    // compared.
    auto back = pool.make(type);
    ASSERT_TRUE(back->ParseFromArray(encoded.data(), static_cast<int>(encoded.size())))
        << full_name;
    if (presence_comparable) {
      ASSERT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*theirs, *back)) << full_name;
    }
  }

  // ours -> libprotobuf -> ours.
  for (int round = 0; round < kRoundsPerDirection; ++round) {
    const auto ours = make();
    // Continues the sequence of the first loop, so the two directions do not repeat the same
    // draws.
    ours->fill(random);
    const auto encoded = ours->encode();
    ASSERT_EQ(encoded.size(), ours->encoded_size()) << full_name;
    auto theirs = pool.make(type);
    ASSERT_TRUE(theirs->ParseFromArray(encoded.data(), static_cast<int>(encoded.size())))
        << full_name;
    const auto found = ours->differences(*theirs);
    ASSERT_TRUE(found.empty()) << full_name << " decoded by libprotobuf:" << joined(found);
    const std::string bytes = serialize_deterministic(*theirs);
    if (bytes_comparable) {
      ASSERT_EQ(bytes, std::string(encoded.begin(), encoded.end()))
          << full_name << ": bytes differ";
    }
    // Goes through their bytes, where map entries carry default keys and values in full; our
    // decoder has to read those as equal to the entries it writes without them.
    const auto again = make();
    const auto decode_error = again->decode(bytes);
    ASSERT_FALSE(decode_error.has_value()) << full_name << ": " << *decode_error;
    // Our encoding is canonical, so equal bytes mean an equal message.
    ASSERT_EQ(again->encode(), encoded)
        << full_name << ": a round trip through libprotobuf changed the message";
  }
}

// Every message type of one shard; returns how many it checked.
template <std::size_t Shard, std::size_t Shards>
int check_shard() {
  int checked = 0;
  // The lambda takes the message type as a template argument, since there is no object to deduce
  // it from.
  for_each_message_type<Shard, Shards>([&]<class T>(std::string_view full_name) {
    check_type(full_name, &make_message<T>);
    // Counts failed types too: a failing ASSERT in check_type returns from that function alone,
    // and the loop goes on.
    ++checked;
  });
  return checked;
}

}  // namespace wendle::protocol::oracle

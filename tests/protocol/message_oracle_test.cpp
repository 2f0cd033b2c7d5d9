// The oracle: for every message type, random messages go through our message code and through
// libprotobuf (dynamic messages over the carried descriptor set) in both directions, and the two
// must agree field by field. The only differences allowed are those of the message code's rules:
// libprotobuf writes map entries' default keys and values, which ours leaves out, so bytes are
// compared only for types without maps; values always.
//
// Our messages are filled and read through the layouts the payload codec records of every
// generated struct (each member's number, offset and operations), so that the checks are compiled
// once rather than once for each of the hundreds of message types.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "editor/codec/sidecar_structs.hpp"
#include "protocol/descriptor_set.hpp"
#include "protocol/message_type.hpp"

namespace wendle::protocol {
namespace {

using editor::codec::Holding;
using editor::codec::MemberOps;
using editor::codec::MemberSlot;
using editor::codec::StructEntry;
using editor::codec::ValueType;
using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// The carried schema, loaded once for all tests of the process.
class SchemaPool {
 public:
  // Built on the first call and kept until the process ends, so descriptors handed out by find()
  // stay valid for every caller.
  static SchemaPool& get() {
    static SchemaPool pool;
    return pool;
  }
  // Null when the schema has no message of this name; check_type asserts on that before using the
  // result.
  const Descriptor* find(std::string_view full_name) const {
    return pool_.FindMessageTypeByName(std::string{full_name});
  }
  // The factory keeps ownership of the prototype, and New() makes a fresh heap message that the
  // caller owns. That message relies on the factory and the pool, so it must not outlive this
  // singleton.
  std::unique_ptr<Message> make(const Descriptor* type) {
    return std::unique_ptr<Message>{factory_.GetPrototype(type)->New()};
  }

 private:
  // BuildFile accepts a file only once its imports are in the pool, so the set has to list
  // dependencies before the files that use them. A set that does not parse, or a file that does
  // not build, ends the process, since no check could mean anything without the schema.
  SchemaPool() {
    google::protobuf::FileDescriptorSet set;
    const auto bytes = sidecar_descriptor_set();
    if (!set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) std::abort();
    for (const auto& file : set.file()) {
      if (pool_.BuildFile(file) == nullptr) std::abort();
    }
  }
  google::protobuf::DescriptorPool pool_;
  // Declared after pool_ so that it is destroyed first: its prototypes refer to descriptors that
  // the pool owns.
  google::protobuf::DynamicMessageFactory factory_{&pool_};
};

// One generated struct type: its entry and its members in visit_fields order (the branches of a
// oneof follow one another and share the oneof's offset).
struct StructType {
  std::string_view full_name;
  // Points into the struct table itself, not at a copy, so the table has to live as long as
  // StructTypes does.
  const StructEntry* entry = nullptr;
  std::vector<MemberSlot> members;
};

// Every generated struct type, by full name and by C++ type.
class StructTypes {
 public:
  static const StructTypes& get() {
    static const StructTypes types;
    return types;
  }
  const std::vector<StructType>& all() const { return types_; }
  // Finds the layout of a nested message from the C++ type its member operations name. at() throws
  // std::out_of_range for a type that is not in the table.
  const StructType& of(const std::type_info& type) const {
    return types_[by_type_.at(std::type_index{type})];
  }

 private:
  StructTypes() {
    for (const auto& [full_name, entry] : editor::codec::sidecar_struct_table()) {
      StructType type{.full_name = full_name, .entry = &entry, .members = {}};
      entry.layout(type.members);
      types_.push_back(std::move(type));
    }
    // Sorting comes before the index is built, because by_type_ stores positions in the sorted
    // vector. It also fixes which types land in which half of the test, whatever order the table
    // lists them in.
    std::ranges::sort(types_, {}, &StructType::full_name);
    for (std::size_t i = 0; i < types_.size(); ++i)
      by_type_.emplace(std::type_index{*types_[i].entry->type}, i);
  }
  std::vector<StructType> types_;
  std::unordered_map<std::type_index, std::size_t> by_type_;
};

// A default struct of one type, freed with this.
class OurMessage {
 public:
  // The struct is reached only through the entry's type-erased operations, so create() here and
  // destroy() in the destructor must come from the same entry. Copying is deleted because two
  // owners would destroy one struct twice.
  explicit OurMessage(const StructEntry& entry) : entry_{entry}, message_{entry.create()} {}
  OurMessage(const OurMessage&) = delete;
  OurMessage& operator=(const OurMessage&) = delete;
  ~OurMessage() { entry_.destroy(message_); }

  void* get() const { return message_; }
  std::vector<std::uint8_t> encode() const { return entry_.encode(message_); }
  std::size_t encoded_size() const { return entry_.encoded_size(message_); }
  // Decodes into the struct already held. check_type calls it on a newly created one, so no
  // earlier values can mix with the decoded ones.
  bool decode(const std::string& bytes) {
    return entry_.decode(
        std::span{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, message_);
  }

 private:
  const StructEntry& entry_;
  void* message_;
};

// Why the message code refuses `bytes` as the type `full_name`.
std::string decode_error_text(std::string_view full_name, const std::string& bytes) {
  // The struct's decode gives only a bool, so the reason is obtained by sending the same bytes
  // through the registry's transcode. The two paths can disagree, and the last return says so. It
  // is called only while a failure message is being built.
  const MessageType* type = find_message_type(full_name);
  if (type == nullptr) return "no message type of this name";
  const auto transcoded =
      type->transcode(std::span{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  return transcoded ? "refused by the struct, accepted by the registry" : transcoded.error().text();
}

// Deterministic mode writes map entries in a fixed key order, so the same message gives the same
// bytes on each call within one build.
std::string serialize_deterministic(const Message& message) {
  std::string out;
  {
    // The inner block matters: the streams hand back their unused buffer space when they are
    // destroyed, and only then does `out` have its true length. Returning from inside the block
    // could give a string with extra bytes at the end.
    google::protobuf::io::StringOutputStream stream{&out};
    google::protobuf::io::CodedOutputStream coded{&stream};
    coded.SetSerializationDeterministic(true);
    message.SerializeToCodedStream(&coded);
  }
  return out;
}

// Searches the type and everything reachable from it. `seen` stops the recursion for types that
// contain themselves. Answering false for a type already visited loses nothing, because a map
// found on the first visit makes the whole search return true. The caller must start with an empty
// set.
bool has_map(const Descriptor* type, std::set<const Descriptor*>& seen) {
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
  // Uniform over 0 to n - 1; n must be at least 1, or the distribution's range would be reversed.
  int below(int n) { return std::uniform_int_distribution<int>{0, n - 1}(engine_); }
  std::uint64_t bits() { return engine_(); }
  // Magnitudes spread over every varint length.
  std::uint64_t number() {
    // A width of 0 to 64 bits is drawn first, then the value is masked to it: width 3 gives the
    // mask 7 and a value from 0 to 7, and width 0 gives 0. Plain 64-bit draws would almost always
    // be huge. Width 64 is handled apart because shifting a 64-bit value by 64 is undefined.
    const int width = below(65);
    return width == 64 ? bits() : bits() & ((std::uint64_t{1} << width) - 1);
  }
  double real() {
    // A quarter of the draws are exactly 0.0, a quarter are whole numbers of any size, and half
    // are fractions. NaN never comes up, which matters because compare_scalar uses ==, and NaN is
    // unequal even to itself.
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
    // Each fragment is one whole character of one to four UTF-8 bytes, so any concatenation is
    // still valid UTF-8. Fragments are never split for that reason.
    static const std::vector<std::string> fragments = {
        "a", "Z", "0", " ", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "_"};
    std::string out;
    // Zero to six fragments, so the empty string turns up regularly, both as a value and as a map
    // key.
    for (int n = below(7); n > 0; --n)
      out += fragments[static_cast<std::size_t>(below(static_cast<int>(fragments.size())))];
    return out;
  }
  // Zero to five arbitrary bytes, which need not be valid UTF-8, so these are for bytes fields and
  // not for strings.
  std::vector<std::uint8_t> bytes() {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(below(6)));
    for (auto& byte : out) byte = static_cast<std::uint8_t>(bits());
    return out;
  }

 private:
  std::mt19937_64 engine_;
};

// Bounds the recursion through types that contain themselves. The top message has depth 0 and
// children are added only below this depth, so messages at depth 5 are the deepest and hold no
// messages or maps of their own.
constexpr int kMaxDepth = 5;

// Fills a dynamic message at random through reflection.
void fill_dynamic(Message& message, Random& random, int depth) {
  const auto* type = message.GetDescriptor();
  const auto* reflection = message.GetReflection();
  // Takes its target as a parameter because a map value is set on the entry message, not on the
  // message being filled.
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
        // Draws -2 to 9, so negative numbers and numbers the enum may not declare are tried along
        // with ordinary ones.
        r->SetEnumValue(&target, field, random.below(12) - 2);
        break;
      case FieldDescriptor::CPPTYPE_STRING:
        // The C++ type is the same for string and bytes fields; the declared type tells them
        // apart, so that only bytes fields receive arbitrary bytes.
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
  const auto add_scalar = [&](const FieldDescriptor* field) {
    switch (field->cpp_type()) {
      case FieldDescriptor::CPPTYPE_UINT32:
        reflection->AddUInt32(&message, field, static_cast<std::uint32_t>(random.number()));
        break;
      case FieldDescriptor::CPPTYPE_DOUBLE:
        reflection->AddDouble(&message, field, random.real());
        break;
      // Repeated bytes fields arrive here too and receive text, which is also valid as bytes.
      case FieldDescriptor::CPPTYPE_STRING:
        reflection->AddString(&message, field, random.text());
        break;
      default:
        // Fails the test rather than leaving the field empty, so a schema that gains a repeated
        // field of another type cannot go untested unnoticed. Such a type needs its own case
        // above.
        ADD_FAILURE() << field->full_name() << ": no random values for this repeated type";
    }
  };
  std::set<const google::protobuf::OneofDescriptor*> oneofs_done;
  for (int i = 0; i < type->field_count(); ++i) {
    const auto* field = type->field(i);
    // real_containing_oneof() leaves out the synthetic oneof that wraps a proto3 `optional` field,
    // so those fields go on to the presence check at the end of the loop.
    if (const auto* oneof = field->real_containing_oneof(); oneof != nullptr) {
      // The first branch met decides for the whole oneof. The insert comes before the draw, so a
      // oneof that drew "stay empty" is also marked as done and gets no second draw at its next
      // branch.
      if (!oneofs_done.insert(oneof).second || random.chance(0.2)) continue;
      // Any branch can be chosen, not just the one the loop stands at. Setting several in turn
      // would leave only the last, since setting one branch clears the others.
      const auto* chosen = oneof->field(random.below(oneof->field_count()));
      if (chosen->message_type() != nullptr) {
        if (depth >= kMaxDepth) continue;
        fill_dynamic(*reflection->MutableMessage(&message, chosen), random, depth + 1);
      } else {
        set_scalar(message, chosen);
      }
      continue;
    }
    // Maps must be handled before repeated fields, because reflection presents a map as a repeated
    // field of entry messages and is_repeated() is true for it as well.
    if (field->is_map()) {
      if (depth >= kMaxDepth) continue;
      std::set<std::string> keys;
      for (int n = random.below(4); n > 0; --n) {
        // One entry per key, as a map holds them.
        const std::string key = random.chance(0.2) ? std::string{} : random.text();
        // A repeated key is dropped, so a map may end up with fewer entries than were drawn: the
        // draws "a", "", "a" give two entries.
        if (!keys.insert(key).second) continue;
        Message* entry = reflection->AddMessage(&message, field);
        const auto* entry_type = entry->GetDescriptor();
        // Keys are written as strings, so this path relies on the schema's maps having string
        // keys, as does the filling of our own structs.
        entry->GetReflection()->SetString(entry, entry_type->map_key(), key);
        const auto* value = entry_type->map_value();
        // One value in five is left unset, so that entries whose value is missing or at its
        // default are covered.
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
          // The depth is the same for the remaining elements, so none of them could be added
          // either.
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
        fill_dynamic(*reflection->MutableMessage(&message, field), random, depth + 1);
      }
      continue;
    }
    // A field with presence may still be given its default, such as 0, and must then be written. A
    // field without presence that draws 0 looks the same as one never set.
    if (field->has_presence() && random.chance(0.4)) continue;
    if (!field->has_presence() && random.chance(0.3)) continue;  // stays at its default
    set_scalar(message, field);
  }
}

// The branches of the oneof whose first branch is members[first]: [first, end).
std::size_t oneof_end(const std::vector<MemberSlot>& members, std::size_t first) {
  // The shared offset is what ties branches together; it keeps two neighbouring oneofs apart. With
  // a plain member at offset 0, three branches at 8 and two at 16, first = 1 gives end = 4.
  // `first` must itself be a branch, otherwise the range is empty and callers that set i to the
  // end would never advance.
  std::size_t end = first;
  while (end < members.size() && members[end].branch != nullptr &&
         members[end].offset == members[first].offset)
    ++end;
  return end;
}

// Offsets count bytes, hence the char pointer. For a oneof branch the result is the oneof's shared
// storage and not the branch's value, so it has to go through emplace_branch or branch first.
void* member_at(void* message, const MemberSlot& slot) {
  return static_cast<char*>(message) + slot.offset;
}
const void* member_at(const void* message, const MemberSlot& slot) {
  return static_cast<const char*>(message) + slot.offset;
}

// Fills one of our messages at random, member by member, through its recorded layout.
class OurFiller {
 public:
  // Holds the caller's generator by reference, so each fill continues the same random sequence
  // instead of repeating it.
  explicit OurFiller(Random& random) : random_{random}, types_{StructTypes::get()} {}

  void fill(const StructType& type, void* message, int depth) {
    const auto& members = type.members;
    for (std::size_t i = 0; i < members.size();) {
      const MemberSlot& slot = members[i];
      if (slot.branch == nullptr) {
        fill_member(*slot.ops, member_at(message, slot), depth);
        ++i;
        continue;
      }
      const std::size_t end = oneof_end(members, i);
      // One more outcome than there are branches: with three branches the draw is 0 to 3, where 0
      // leaves the oneof empty and 2 picks members[i + 1].
      const int chosen = random_.below(static_cast<int>(end - i) + 1);  // 0: no branch
      if (chosen > 0)
        fill_branch(members[i + static_cast<std::size_t>(chosen) - 1], message, depth);
      i = end;
    }
  }

 private:
  // A branch, once chosen, always holds its value (never an empty Owned).
  void fill_branch(const MemberSlot& slot, void* message, int depth) {
    const MemberOps& ops = *slot.ops;
    // This has to come before emplace_branch: at the depth limit the oneof stays without a branch,
    // rather than holding one that was never filled.
    if (ops.value == ValueType::message && depth >= kMaxDepth) return;
    void* value = slot.emplace_branch(member_at(message, slot));
    // An optional holding inside a branch has two layers. emplace_branch makes the holder, and
    // emplace_held makes the value in it that fill_value writes to.
    if (ops.holding == Holding::optional) value = ops.emplace_held(value);
    fill_value(ops, value, depth);
  }

  void fill_member(const MemberOps& ops, void* member, int depth) {
    const bool message = ops.value == ValueType::message;
    switch (ops.holding) {
      case Holding::plain:
        fill_value(ops, member, depth);
        return;
      case Holding::optional:
        // At the depth limit, or in two cases out of five, the member stays absent. Nothing has
        // been emplaced by then, so absence is what gets encoded.
        if ((message && depth >= kMaxDepth) || !random_.chance(0.6)) return;
        fill_value(ops, ops.emplace_held(member), depth);
        return;
      case Holding::list:
        if (message && depth >= kMaxDepth) return;
        for (int n = random_.below(4); n > 0; --n) {
          // Bools are appended by value through their own operation, while the other types are
          // appended first and then filled through the returned pointer.
          if (ops.value == ValueType::bool_)
            ops.append_bool(member, random_.chance(0.5));
          else
            fill_value(ops, ops.append(member), depth);
        }
        return;
      case Holding::map: {
        if (depth >= kMaxDepth) return;
        std::set<std::string> keys;
        for (int n = random_.below(4); n > 0; --n) {
          const std::string key = random_.chance(0.2) ? std::string{} : random_.text();
          if (!keys.insert(key).second) continue;
          // insert returns the place of the new value. One time in five it is left as created,
          // which covers entries whose value the encoder omits.
          void* value = ops.insert(member, key);
          if (random_.chance(0.8)) fill_value(ops, value, depth);
        }
        return;
      }
    }
  }

  // `value` must point at an object of exactly the type ops.value names, since each case casts the
  // untyped pointer without a check.
  void fill_value(const MemberOps& ops, void* value, int depth) {
    switch (ops.value) {
      case ValueType::bool_:
        *static_cast<bool*>(value) = random_.chance(0.5);
        return;
      case ValueType::int32:
        *static_cast<std::int32_t*>(value) = static_cast<std::int32_t>(random_.number());
        return;
      case ValueType::int64:
        *static_cast<std::int64_t*>(value) = static_cast<std::int64_t>(random_.number());
        return;
      case ValueType::uint32:
        *static_cast<std::uint32_t*>(value) = static_cast<std::uint32_t>(random_.number());
        return;
      case ValueType::uint64:
        *static_cast<std::uint64_t*>(value) = random_.number();
        return;
      case ValueType::float_:
        *static_cast<float*>(value) = static_cast<float>(random_.real());
        return;
      case ValueType::double_:
        *static_cast<double*>(value) = random_.real();
        return;
      case ValueType::string:
        *static_cast<std::string*>(value) = random_.text();
        return;
      case ValueType::bytes:
        *static_cast<std::vector<std::uint8_t>*>(value) = random_.bytes();
        return;
      case ValueType::message:
        // The only place where the depth grows while filling our structs; the depth checks in
        // fill_member and fill_branch rely on it.
        fill(types_.of(*ops.message_type), value, depth + 1);
        return;
    }
  }

  Random& random_;
  const StructTypes& types_;
};

// libprotobuf's value of a scalar field, singular (index -1) or one element of a repeated field.
template <class T>
T their_value(const Message& owner, const FieldDescriptor* field, int index) {
  const Reflection& r = *owner.GetReflection();
  // Reflection has separate getters for singular and repeated fields and treats the wrong kind as
  // a fatal usage error, so the sign of the index must match the field.
  const bool one = index < 0;
  if constexpr (std::is_same_v<T, bool>) {
    return one ? r.GetBool(owner, field) : r.GetRepeatedBool(owner, field, index);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    // Our structs hold enum values as int32, while reflection accepts GetInt32 only on true int32
    // fields. The number is read, so values the enum does not declare can be compared as well.
    if (field->cpp_type() == FieldDescriptor::CPPTYPE_ENUM)
      return one ? r.GetEnumValue(owner, field) : r.GetRepeatedEnumValue(owner, field, index);
    return one ? r.GetInt32(owner, field) : r.GetRepeatedInt32(owner, field, index);
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return one ? r.GetInt64(owner, field) : r.GetRepeatedInt64(owner, field, index);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return one ? r.GetUInt32(owner, field) : r.GetRepeatedUInt32(owner, field, index);
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    return one ? r.GetUInt64(owner, field) : r.GetRepeatedUInt64(owner, field, index);
  } else if constexpr (std::is_same_v<T, float>) {
    return one ? r.GetFloat(owner, field) : r.GetRepeatedFloat(owner, field, index);
  } else if constexpr (std::is_same_v<T, double>) {
    return one ? r.GetDouble(owner, field) : r.GetRepeatedDouble(owner, field, index);
  } else {
    // Serves both string and bytes fields, which reflection returns through the same getter.
    return one ? r.GetString(owner, field) : r.GetRepeatedString(owner, field, index);
  }
}

// Compares one of our messages with a libprotobuf message of the same type, member by member, and
// collects every difference as text.
class Comparer {
 public:
  explicit Comparer(std::vector<std::string>& differences)
      : types_{StructTypes::get()}, differences_{differences} {}

  // The walk follows our recorded layout, so it visits the fields our struct knows; a field
  // present only in the descriptor is not looked at here. `where` is the path so far and grows
  // with each nested message.
  void compare(const StructType& type, const void* ours, const Message& theirs,
               const std::string& where) {
    const Descriptor& descriptor = *theirs.GetDescriptor();
    const auto& members = type.members;
    for (std::size_t i = 0; i < members.size();) {
      if (members[i].branch != nullptr) {
        const std::size_t end = oneof_end(members, i);
        compare_oneof(std::span{members}.subspan(i, end - i), ours, theirs, where);
        i = end;
        continue;
      }
      // The index advances here, before the missing-field check, whose `continue` would otherwise
      // repeat the same member forever.
      const MemberSlot& slot = members[i++];
      const auto* field = descriptor.FindFieldByNumber(static_cast<int>(slot.number));
      if (field == nullptr) {
        differences_.push_back(where + ": no field " + std::to_string(slot.number));
        continue;
      }
      compare_member(field, *slot.ops, member_at(ours, slot), theirs, where);
    }
  }

 private:
  // Their message has the branch set that ours holds (or neither holds one), with the same value.
  void compare_oneof(std::span<const MemberSlot> branches, const void* ours, const Message& theirs,
                     const std::string& where) {
    const Descriptor& descriptor = *theirs.GetDescriptor();
    // Zero stands for "no branch set" on both sides, which cannot clash with a real branch because
    // protobuf field numbers start at 1.
    std::uint32_t their_number = 0;
    for (const MemberSlot& slot : branches) {
      if (theirs.GetReflection()->HasField(
              theirs, descriptor.FindFieldByNumber(static_cast<int>(slot.number))))
        their_number = slot.number;
    }
    const MemberSlot* set = nullptr;
    for (const MemberSlot& slot : branches) {
      if (slot.branch(member_at(ours, slot)) != nullptr) set = &slot;
    }
    const std::uint32_t our_number = set == nullptr ? 0 : set->number;
    // With different branches set there is no common value to compare, so the mismatch alone is
    // recorded.
    if (our_number != their_number) {
      differences_.push_back(where + ": oneof branch " + std::to_string(our_number) + " vs " +
                             std::to_string(their_number));
      return;
    }
    if (set == nullptr) return;
    const MemberOps& ops = *set->ops;
    const void* value = set->branch(member_at(ours, *set));
    // Unwraps the same two layers that fill_branch creates: the branch gives the holder, and
    // held() gives the value inside it.
    if (ops.holding == Holding::optional) value = ops.held(value);
    if (value != nullptr)
      compare_value(descriptor.FindFieldByNumber(static_cast<int>(our_number)), ops, value, theirs,
                    -1, where);
  }

  void compare_member(const FieldDescriptor* field, const MemberOps& ops, const void* member,
                      const Message& theirs, const std::string& where) {
    const Reflection& r = *theirs.GetReflection();
    switch (ops.holding) {
      case Holding::plain:
        // No presence check is made for plain members: reflection returns the default for an unset
        // field, so an unset field on their side equals a default value on ours.
        compare_value(field, ops, member, theirs, -1, where);
        return;
      case Holding::optional: {
        const void* held = ops.held(member);
        // Presence has to agree even when the value is the default, because a present 0 and an
        // absent field are different messages.
        if (r.HasField(theirs, field) != (held != nullptr)) {
          differences_.push_back(where + "." + field->name() + ": presence differs");
          return;
        }
        if (held != nullptr) compare_value(field, ops, held, theirs, -1, where);
        return;
      }
      case Holding::list: {
        const std::size_t size = ops.size(member);
        // Once the sizes agree, every index below is within bounds on their side too. When they
        // differ, one difference is recorded and the elements are skipped.
        if (!sizes_agree(field, size, theirs, where, " elements")) return;
        for (std::size_t i = 0; i < size; ++i) {
          const int index = static_cast<int>(i);
          if (ops.value == ValueType::bool_) {
            // The element comes back by value, so it is kept in a local to give compare_value an
            // address to read from.
            const bool element = ops.bool_element(member, i);
            compare_value(field, ops, &element, theirs, index, where);
          } else {
            compare_value(field, ops, ops.element(member, i), theirs, index, where);
          }
        }
        return;
      }
      case Holding::map:
        compare_map(field, ops, member, theirs, where);
        return;
    }
  }

  bool sizes_agree(const FieldDescriptor* field, std::size_t ours, const Message& theirs,
                   const std::string& where, const char* what) {
    // FieldSize counts the entries of a map as well, so lists and maps share this check. `what`
    // brings its own leading space, giving texts such as "3 elements vs 2".
    const auto their_size =
        static_cast<std::size_t>(theirs.GetReflection()->FieldSize(theirs, field));
    if (their_size == ours) return true;
    differences_.push_back(where + "." + field->name() + ": " + std::to_string(ours) + what +
                           " vs " + std::to_string(their_size));
    return false;
  }

  // Everything the entry callback needs, passed through its untyped context pointer because the
  // lambda captures nothing. It holds references to locals of compare_map, so it is valid only
  // during that call.
  struct MapWalk {
    Comparer& comparer;
    const FieldDescriptor* field;
    const MemberOps& ops;
    const std::map<std::string, const Message*>& entries;
    const std::string& where;
  };

  void compare_map(const FieldDescriptor* field, const MemberOps& ops, const void* member,
                   const Message& theirs, const std::string& where) {
    // Equal counts make the one-way key lookup enough: if every key of ours is found among theirs
    // and the counts match, they can have no extra key. For {a, b} against {a, c}, the missing b
    // is what gets reported.
    if (!sizes_agree(field, ops.size(member), theirs, where, " entries")) return;
    const Reflection& r = *theirs.GetReflection();
    // Their entries come in no order that ours could be matched against by position, so they are
    // indexed by key first. The pointers refer to entries inside `theirs`, which is not changed
    // during the comparison.
    std::map<std::string, const Message*> entries;
    for (int i = 0; i < r.FieldSize(theirs, field); ++i) {
      const Message& entry = r.GetRepeatedMessage(theirs, field, i);
      entries[entry.GetReflection()->GetString(entry, entry.GetDescriptor()->map_key())] = &entry;
    }
    MapWalk walk{*this, field, ops, entries, where};
    ops.each_entry(
        member,
        [](void* context, std::string_view key, const void* value) {
          auto& w = *static_cast<MapWalk*>(context);
          const auto it = w.entries.find(std::string{key});
          if (it == w.entries.end()) {
            w.comparer.differences_.push_back(w.where + "." + w.field->name() + ": key " +
                                              std::string{key} + " missing");
            return true;
          }
          // The value is a singular field of the entry message, hence index -1. The path therefore
          // ends in ".value" and names neither the map nor the key.
          w.comparer.compare_value(it->second->GetDescriptor()->map_value(), w.ops, value,
                                   *it->second, -1, w.where);
          return true;
        },
        &walk);
  }

  // Where a value sits: a singular field (index -1) or a repeated element.
  static std::string path(const std::string& where, const FieldDescriptor* field, int index) {
    // The second element of a field f in a message at M reads "M.f[1]"; a singular field reads
    // "M.f".
    return where + "." + field->name() + (index >= 0 ? "[" + std::to_string(index) + "]" : "");
  }

  template <class T>
  void compare_scalar(const FieldDescriptor* field, const void* value, const Message& owner,
                      int index, const std::string& where) {
    const T& ours = *static_cast<const T*>(value);
    const T theirs = their_value<T>(owner, field, index);
    // Equality is exact for floating point too, since encoding and decoding must preserve the
    // value and no rounding is acceptable.
    if (ours == theirs) return;
    // Strings are joined directly because std::to_string takes only numbers. It prints
    // floating-point values with limited precision, so two values that differ slightly may show
    // the same text.
    if constexpr (std::is_same_v<T, std::string>)
      differences_.push_back(path(where, field, index) + ": " + ours + " vs " + theirs);
    else
      differences_.push_back(path(where, field, index) + ": " + std::to_string(ours) + " vs " +
                             std::to_string(theirs));
  }

  void compare_value(const FieldDescriptor* field, const MemberOps& ops, const void* value,
                     const Message& owner, int index, const std::string& where) {
    switch (ops.value) {
      case ValueType::bool_:
        return compare_scalar<bool>(field, value, owner, index, where);
      case ValueType::int32:
        return compare_scalar<std::int32_t>(field, value, owner, index, where);
      case ValueType::int64:
        return compare_scalar<std::int64_t>(field, value, owner, index, where);
      case ValueType::uint32:
        return compare_scalar<std::uint32_t>(field, value, owner, index, where);
      case ValueType::uint64:
        return compare_scalar<std::uint64_t>(field, value, owner, index, where);
      case ValueType::float_:
        return compare_scalar<float>(field, value, owner, index, where);
      case ValueType::double_:
        return compare_scalar<double>(field, value, owner, index, where);
      case ValueType::string:
        return compare_scalar<std::string>(field, value, owner, index, where);
      case ValueType::bytes: {
        const auto& ours = *static_cast<const std::vector<std::uint8_t>*>(value);
        // The contents are left out of the difference text, as arbitrary bytes may not be
        // printable.
        if (their_value<std::string>(owner, field, index) != std::string(ours.begin(), ours.end()))
          differences_.push_back(path(where, field, index) + ": bytes vs other bytes");
        return;
      }
      case ValueType::message: {
        const Reflection& r = *owner.GetReflection();
        // For an unset singular field GetMessage returns the default instance, so a map entry
        // without a value compares against an empty message.
        const Message& theirs =
            index >= 0 ? r.GetRepeatedMessage(owner, field, index) : r.GetMessage(owner, field);
        compare(types_.of(*ops.message_type), value, theirs, path(where, field, index));
        return;
      }
    }
  }

  const StructTypes& types_;
  std::vector<std::string>& differences_;
};

std::vector<std::string> differences(const StructType& type, const OurMessage& ours,
                                     const Message& theirs) {
  std::vector<std::string> found;
  Comparer{found}.compare(type, ours.get(), theirs, std::string{type.full_name});
  return found;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += "\n  " + line;
  return text;
}

// Each type gets this many random messages in each direction, 24 in all when nothing fails.
constexpr int kRoundsPerDirection = 12;

// Both directions for one message type.
void check_type(const StructType& our_type) {
  const std::string_view full_name = our_type.full_name;
  SCOPED_TRACE(std::string{full_name});
  const StructEntry& entry = *our_type.entry;
  auto& pool = SchemaPool::get();
  const Descriptor* type = pool.find(full_name);
  // ASSERT macros return from this function only. A failure ends the checks of this type,
  // including the second direction, while check_half goes on to the next type.
  ASSERT_NE(type, nullptr) << full_name;
  // libprotobuf writes a map entry's key and value even at their defaults, and keeps their
  // presence; the message code leaves defaults out. So bytes agree only for types without maps,
  // and a map entry type on its own agrees in its values alone.
  std::set<const Descriptor*> seen;
  // An entry type usually contains no map itself, so has_map alone would not exclude it; its own
  // options have to be looked at too.
  const bool bytes_comparable = !has_map(type, seen) && !type->options().map_entry();
  const bool presence_comparable = !type->options().map_entry();
  // Seeding from the name gives each type its own values, whichever test runs it and in whatever
  // order. std::hash is defined by the standard library in use, so another library may produce
  // other values.
  const auto seed = std::hash<std::string_view>{}(full_name);

  // libprotobuf -> ours -> libprotobuf.
  Random random{seed};
  for (int round = 0; round < kRoundsPerDirection; ++round) {
    auto theirs = pool.make(type);
    fill_dynamic(*theirs, random, 0);
    const std::string bytes = serialize_deterministic(*theirs);
    OurMessage ours{entry};
    ASSERT_TRUE(ours.decode(bytes)) << full_name << ": " << decode_error_text(full_name, bytes);
    // Values are compared before bytes, so a failure names the field that differs instead of only
    // reporting unequal encodings.
    const auto found = differences(our_type, ours, *theirs);
    ASSERT_TRUE(found.empty()) << full_name << " decoded from libprotobuf:" << joined(found);
    const auto encoded = ours.encode();
    // The size is computed separately from the writing, and the two must agree for whoever sizes a
    // buffer from it.
    ASSERT_EQ(encoded.size(), ours.encoded_size()) << full_name;
    if (bytes_comparable) {
      ASSERT_EQ(std::string(encoded.begin(), encoded.end()), bytes)
          << full_name << ": bytes differ";
    }
    // Reading our bytes back also covers types with maps, whose encodings cannot be compared
    // directly.
    auto back = pool.make(type);
    ASSERT_TRUE(back->ParseFromArray(encoded.data(), static_cast<int>(encoded.size())))
        << full_name;
    if (presence_comparable) {
      // Equals also takes presence into account, which is why map entry types are left out: our
      // encoding drops their default keys and values.
      ASSERT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*theirs, *back)) << full_name;
    }
  }

  // ours -> libprotobuf -> ours.
  for (int round = 0; round < kRoundsPerDirection; ++round) {
    OurMessage ours{entry};
    OurFiller{random}.fill(our_type, ours.get(), 0);
    const auto encoded = ours.encode();
    ASSERT_EQ(encoded.size(), ours.encoded_size()) << full_name;
    auto theirs = pool.make(type);
    ASSERT_TRUE(theirs->ParseFromArray(encoded.data(), static_cast<int>(encoded.size())))
        << full_name;
    // Checks the other reader: here libprotobuf has decoded what our encoder wrote, and its view
    // is compared with the struct that was filled.
    const auto found = differences(our_type, ours, *theirs);
    ASSERT_TRUE(found.empty()) << full_name << " decoded by libprotobuf:" << joined(found);
    const std::string bytes = serialize_deterministic(*theirs);
    if (bytes_comparable) {
      ASSERT_EQ(bytes, std::string(encoded.begin(), encoded.end()))
          << full_name << ": bytes differ";
    }
    OurMessage again{entry};
    // For types with maps, `bytes` carries default keys and values that `encoded` lacks. Decoding
    // must accept them, and encoding again must leave them out.
    ASSERT_TRUE(again.decode(bytes)) << full_name << ": " << decode_error_text(full_name, bytes);
    // Our encoding is canonical, so equal bytes mean an equal message.
    ASSERT_EQ(again.encode(), encoded)
        << full_name << ": a round trip through libprotobuf changed the message";
  }
}

// Every second message type, from the first or the second on; returns how many it checked. The
// two halves run as two tests, side by side.
int check_half(std::size_t half) {
  const auto& all = StructTypes::get().all();
  int checked = 0;
  // Steps over every second position of the sorted list: half 0 takes 0, 2, 4 and half 1 takes 1,
  // 3, 5, so together they cover each type once.
  for (std::size_t i = half; i < all.size(); i += 2) {
    check_type(all[i]);
    ++checked;
  }
  return checked;
}

TEST(MessageOracle, AgreesWithLibprotobufForTheFirstHalfOfTheTypes) {
  // The lower bound guards against a struct table that is empty or has lost many types, with which
  // the loop would check little and still pass.
  EXPECT_GT(check_half(0), 300);
}

TEST(MessageOracle, AgreesWithLibprotobufForTheSecondHalfOfTheTypes) {
  // With an odd number of types this half is the smaller one, so both bounds hold only when the
  // table has at least 602 types.
  EXPECT_GT(check_half(1), 300);
}

}  // namespace
}  // namespace wendle::protocol

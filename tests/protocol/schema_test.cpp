// The descriptor set the program carries, loaded the way the payload codec
// loads it: parsed, linked into a pool of its own and read through reflection.
// These checks pin the schema's shape, so that a dropped message, a wrong
// label or a lost bridge option shows up as a changed total.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "protocol/descriptor_set.hpp"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::DynamicMessageFactory;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::FileDescriptorSet;
using google::protobuf::Message;

// Compared against the start of each file name and cut off by its own length, so the trailing
// slash has to stay: without it the short names would begin with a slash and match no key in the
// expected maps.
constexpr const char* kPackagePrefix = "kelvor/sidecar/v2/";

// Turns "kelvor/sidecar/v2/common.proto" into "common.proto", the key form of the per-file totals
// below. A name without the prefix comes back unchanged, so it would show up in a total under its
// full path.
std::string short_name(const FileDescriptor& file) {
  std::string name = file.name();
  if (name.starts_with(kPackagePrefix)) {
    name.erase(0, std::string{kPackagePrefix}.size());
  }
  return name;
}

// Reads the bridge options from option messages of the schema's own pool, as
// the codec does: the options are re-read as dynamic messages of the pool's
// descriptor.proto, so the pool's extensions resolve them and nothing depends
// on generated code being linked in.
class BridgeOptions {
 public:
  // The initializers run in the order the members are declared, and prototype() uses factory_, so
  // factory_ has to be built first. A name the pool doesn't know leaves a null pointer here
  // instead of failing, which complete() reports. The pool is held by the factory, not copied, and
  // must outlive this object.
  explicit BridgeOptions(const DescriptorPool& pool)
      : factory_{&pool},
        shape_{pool.FindExtensionByName("kelvor.sidecar.v2.bridge_shape")},
        required_{pool.FindExtensionByName("kelvor.sidecar.v2.bridge_required")},
        literals_{pool.FindExtensionByName("kelvor.sidecar.v2.bridge_literals")},
        message_options_{prototype(pool, "google.protobuf.MessageOptions")},
        field_options_{prototype(pool, "google.protobuf.FieldOptions")} {}

  // Has to be true before shape(), required() or literals() is called, since they dereference the
  // prototypes and hand the extension pointers to reflection without a check of their own.
  bool complete() const {
    return shape_ && required_ && literals_ && message_options_ && field_options_;
  }

  // Returns the raw enum number, or nullopt when the message carries no shape. The two must stay
  // apart because BRIDGE_OBJECT is number 0: reading the value without HasField would make every
  // unshaped message look like an object.
  std::optional<int> shape(const Descriptor& message) const {
    const auto options = reparse(*message_options_, message.options());
    const auto* reflection = options->GetReflection();
    if (!reflection->HasField(*options, shape_)) {
      return std::nullopt;
    }
    return reflection->GetEnumValue(*options, shape_);
  }

  // Has three outcomes: nullopt for a field without the option, otherwise the stored true or
  // false. The tests count marks by presence first and check the value separately.
  std::optional<bool> required(const FieldDescriptor& field) const {
    const auto options = reparse(*field_options_, field.options());
    if (!options->GetReflection()->HasField(*options, required_)) {
      return std::nullopt;
    }
    return options->GetReflection()->GetBool(*options, required_);
  }

  // Returns the option's text exactly as stored, without parsing the JSON in it; nullopt means
  // that the field lists no literals, which differs from an empty string.
  std::optional<std::string> literals(const FieldDescriptor& field) const {
    const auto options = reparse(*field_options_, field.options());
    if (!options->GetReflection()->HasField(*options, literals_)) {
      return std::nullopt;
    }
    return options->GetReflection()->GetString(*options, literals_);
  }

 private:
  // The prototype returned by GetPrototype belongs to factory_, so callers keep a plain pointer
  // and must not delete it. An unknown name gives null.
  const Message* prototype(const DescriptorPool& pool, const char* name) {
    const Descriptor* descriptor = pool.FindMessageTypeByName(name);
    return descriptor ? factory_.GetPrototype(descriptor) : nullptr;
  }

  // Copies options by way of their wire bytes. An extension the source message doesn't know
  // travels along as an unknown field, and parsing into a message built from the pool's descriptor
  // turns it into a field that reflection can read.
  static std::unique_ptr<Message> reparse(const Message& prototype, const Message& options) {
    std::unique_ptr<Message> copy{prototype.New()};
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and can't be used
    // in a function that returns a pointer. A failed parse is recorded and the copy is still
    // handed back.
    EXPECT_TRUE(copy->ParseFromString(options.SerializeAsString()));
    return copy;
  }

  // Must stay the first member: the prototypes below are made through it and owned by it, so it
  // has to be constructed before them and destroyed after them.
  DynamicMessageFactory factory_;
  const FieldDescriptor* shape_;
  const FieldDescriptor* required_;
  const FieldDescriptor* literals_;
  const Message* message_options_;
  const Message* field_options_;
};

// The carried set, parsed and linked once for all tests. Each file is built in
// the order it is stored, so a successful build also proves that every file
// comes after the files it imports.
class Schema {
 public:
  Schema() {
    const auto bytes = wendle::protocol::sidecar_descriptor_set();
    // The result is kept for linked() and doesn't stop the constructor; whatever was parsed still
    // goes through the loop below, but a failed parse can't pass as linked.
    parsed_ = set_.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    for (const auto& proto : set_.file()) {
      const FileDescriptor* file = pool_.BuildFile(proto);
      // BuildFile gives null when a file can't be linked, for example when an import isn't in the
      // pool yet. Returning here leaves options_ null and files_ short, and linked() is false on
      // either ground.
      if (file == nullptr) {
        return;
      }
      files_.push_back(file);
    }
    // Created only after the last file is built, because the constructor looks up the extensions
    // and option messages by name and finds just what the pool already holds.
    options_ = std::make_unique<BridgeOptions>(pool_);
  }

  // Needs a good parse, the options reader, and as many built files as stored ones. An empty set
  // would pass, with 0 files equal to 0, and is then caught by complete(), which finds no
  // extensions in the empty pool.
  bool linked() const {
    return parsed_ && options_ && static_cast<int>(files_.size()) == set_.file_size();
  }
  const FileDescriptorSet& set() const { return set_; }
  const DescriptorPool& pool() const { return pool_; }
  // Dereferences options_ unchecked, so it may be called only once linked() has returned true; the
  // fixture's SetUp asks in that order.
  const BridgeOptions& options() const { return *options_; }

  // The sixteen protocol files, without the two standard imports.
  std::vector<const FileDescriptor*> protocol_files() const {
    std::vector<const FileDescriptor*> result;
    for (const auto* file : files_) {
      // Filters on the package and not on the path, which drops the files of google.protobuf. The
      // stored order is kept, and messages() and fields() inherit it.
      if (file->package() == "kelvor.sidecar.v2") {
        result.push_back(file);
      }
    }
    return result;
  }

  // Every top-level message of the protocol files, with the file it is in.
  std::vector<const Descriptor*> messages() const {
    std::vector<const Descriptor*> result;
    for (const auto* file : protocol_files()) {
      // Walks top-level messages only. The entry types that map fields generate are nested, so
      // they are missing from this list and from its totals, and their key and value fields are
      // missing from fields().
      for (int i = 0; i < file->message_type_count(); ++i) {
        result.push_back(file->message_type(i));
      }
    }
    return result;
  }

  // Flattens messages() into its fields, oneof branches and map fields included. Extensions aren't
  // fields of a message in this sense, so the three bridge options don't appear.
  std::vector<const FieldDescriptor*> fields() const {
    std::vector<const FieldDescriptor*> result;
    for (const auto* message : messages()) {
      for (int i = 0; i < message->field_count(); ++i) {
        result.push_back(message->field(i));
      }
    }
    return result;
  }

 private:
  FileDescriptorSet set_;
  // Declared before options_ so that it is destroyed after it: the factory inside BridgeOptions
  // refers to this pool. The descriptors in files_ belong to the pool as well.
  DescriptorPool pool_;
  std::vector<const FileDescriptor*> files_;
  std::unique_ptr<BridgeOptions> options_;
  bool parsed_ = false;
};

// The static is built on the first call and lives until the program ends, so all tests share one
// linked pool, and descriptor pointers taken in a test stay valid throughout.
const Schema& schema() {
  static const Schema instance;
  return instance;
}

class SidecarSchema : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the bodies can use options()
    // and the extension pointers without null checks. The order matters: options() is valid only
    // after linked() holds.
    ASSERT_TRUE(schema().linked()) << "the embedded descriptor set does not parse or link";
    ASSERT_TRUE(schema().options().complete()) << "the bridge extensions are missing";
  }
};

TEST_F(SidecarSchema, HoldsEighteenFilesEachAfterItsImports) {
  // The position counts as much as the name, since the vectors are compared element by element.
  // The imports explain the order: bridge.proto comes before models.proto, which imports it.
  const std::vector<std::string> expected{
      "google/protobuf/any.proto",
      "kelvor/sidecar/v2/common.proto",
      "google/protobuf/descriptor.proto",
      "kelvor/sidecar/v2/bridge.proto",
      "kelvor/sidecar/v2/models.proto",
      "kelvor/sidecar/v2/tasks.proto",
      "kelvor/sidecar/v2/resources.proto",
      "kelvor/sidecar/v2/agent.proto",
      "kelvor/sidecar/v2/annotations.proto",
      "kelvor/sidecar/v2/conversion.proto",
      "kelvor/sidecar/v2/editing.proto",
      "kelvor/sidecar/v2/lifecycle.proto",
      "kelvor/sidecar/v2/optional_content.proto",
      "kelvor/sidecar/v2/pages.proto",
      "kelvor/sidecar/v2/reading.proto",
      "kelvor/sidecar/v2/sessions.proto",
      "kelvor/sidecar/v2/watermark_ai.proto",
      "kelvor/sidecar/v2/watermarks.proto",
  };
  std::vector<std::string> names;
  for (const auto& file : schema().set().file()) {
    names.push_back(file.name());
    // The descriptors keep the schema's comments.
    EXPECT_TRUE(file.has_source_code_info()) << file.name();
  }
  EXPECT_EQ(names, expected);

  const auto& files = schema().set().file();
  EXPECT_EQ(files[0].syntax(), "proto3");
  EXPECT_EQ(files[2].package(), "google.protobuf");
  // proto2 is the default syntax, and a descriptor may leave the field empty to say so; both
  // spellings mean the same.
  EXPECT_TRUE(files[2].syntax().empty() || files[2].syntax() == "proto2");
  for (const auto* file : schema().protocol_files()) {
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO3) << file->name();
  }
  EXPECT_EQ(schema().protocol_files().size(), 16u);
  const FileDescriptor* models = schema().pool().FindFileByName("kelvor/sidecar/v2/models.proto");
  ASSERT_NE(models, nullptr);
  // Fatal, because the next line reads dependency 0. An exact count also catches an additional
  // import.
  ASSERT_EQ(models->dependency_count(), 1);
  EXPECT_EQ(models->dependency(0)->name(), "kelvor/sidecar/v2/bridge.proto");
}

TEST_F(SidecarSchema, DeclaresSixHundredThreeMessagesAndSevenMapEntries) {
  const std::map<std::string, int> expected{
      {"common.proto", 5},      {"bridge.proto", 0},           {"models.proto", 451},
      {"tasks.proto", 11},      {"resources.proto", 17},       {"agent.proto", 24},
      {"annotations.proto", 2}, {"conversion.proto", 5},       {"editing.proto", 15},
      {"lifecycle.proto", 4},   {"optional_content.proto", 4}, {"pages.proto", 15},
      {"reading.proto", 8},     {"sessions.proto", 8},         {"watermark_ai.proto", 20},
      {"watermarks.proto", 14},
  };
  std::map<std::string, int> actual;
  int map_entries = 0;
  int nested_other = 0;
  for (const auto* file : schema().protocol_files()) {
    // Writes an entry even when the count is 0, which is why bridge.proto is listed in the
    // expected map with 0 messages.
    actual[short_name(*file)] = file->message_type_count();
  }
  for (const auto* message : schema().messages()) {
    for (int i = 0; i < message->nested_type_count(); ++i) {
      // A map field is stored as a repeated field of a generated nested message that carries
      // map_entry. That is a standard option, so it can be read directly, without BridgeOptions.
      // The other counter must stay at 0: the protocol nests no message of its own.
      const Descriptor* nested = message->nested_type(i);
      (nested->options().map_entry() ? map_entries : nested_other) += 1;
    }
  }
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(schema().messages().size(), 603u);
  EXPECT_EQ(map_entries, 7);
  EXPECT_EQ(nested_other, 0);
}

TEST_F(SidecarSchema, DeclaresThreeEnumsAndTheBridgeExtensions) {
  std::set<std::string> enums;
  int extensions = 0;
  for (const auto* file : schema().protocol_files()) {
    for (int i = 0; i < file->enum_type_count(); ++i) {
      enums.insert(file->enum_type(i)->full_name());
    }
    extensions += file->extension_count();
  }
  EXPECT_EQ(enums,
            (std::set<std::string>{"kelvor.sidecar.v2.BridgeShape", "kelvor.sidecar.v2.TaskState",
                                   "kelvor.sidecar.v2.OperationState"}));
  EXPECT_EQ(extensions, 3);

  const auto& pool = schema().pool();
  const auto* shape = pool.FindExtensionByName("kelvor.sidecar.v2.bridge_shape");
  const auto* required = pool.FindExtensionByName("kelvor.sidecar.v2.bridge_required");
  const auto* literals = pool.FindExtensionByName("kelvor.sidecar.v2.bridge_literals");
  // The three lookups can't be null here, as complete() has already found the same names in the
  // same pool.
  EXPECT_EQ(shape->number(), 51001);
  EXPECT_EQ(shape->containing_type()->full_name(), "google.protobuf.MessageOptions");
  EXPECT_EQ(shape->enum_type()->full_name(), "kelvor.sidecar.v2.BridgeShape");
  EXPECT_EQ(required->number(), 51002);
  EXPECT_EQ(required->containing_type()->full_name(), "google.protobuf.FieldOptions");
  EXPECT_EQ(required->type(), FieldDescriptor::TYPE_BOOL);
  EXPECT_EQ(literals->number(), 51003);
  EXPECT_EQ(literals->containing_type()->full_name(), "google.protobuf.FieldOptions");
  EXPECT_EQ(literals->type(), FieldDescriptor::TYPE_STRING);
  EXPECT_EQ(shape->json_name(), "bridgeShape");
  EXPECT_EQ(required->json_name(), "bridgeRequired");
  EXPECT_EQ(literals->json_name(), "bridgeLiterals");

  const auto* shapes = pool.FindEnumTypeByName("kelvor.sidecar.v2.BridgeShape");
  const std::vector<std::string> shape_names{"BRIDGE_OBJECT", "BRIDGE_LIST", "BRIDGE_TUPLE",
                                             "BRIDGE_UNION",  "BRIDGE_MAP",  "BRIDGE_NULL",
                                             "BRIDGE_SCALAR"};
  // Fatal, so that the loop never asks for a value past the end of the enum.
  ASSERT_EQ(shapes->value_count(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(shapes->value(i)->name(), shape_names[i]);
    // Ties each number to its position, BRIDGE_OBJECT at 0 up to BRIDGE_SCALAR at 6. The shape
    // tests below use these bare numbers as map keys and case labels, so renumbering the enum
    // would change what they check.
    EXPECT_EQ(shapes->value(i)->number(), i);
  }
  EXPECT_EQ(pool.FindEnumTypeByName("kelvor.sidecar.v2.TaskState")->value_count(), 7);
  EXPECT_EQ(pool.FindEnumTypeByName("kelvor.sidecar.v2.OperationState")->value_count(), 5);
}

TEST_F(SidecarSchema, HasThirtyFiveOneofsWhoseBranchesFollowTheOtherFields) {
  std::map<std::string, int> by_name;
  int highest_field_number = 0;
  for (const auto* message : schema().messages()) {
    int highest_plain = 0;
    // Starts one above the largest legal field number, 536870911, so any real branch lowers it.
    int lowest_branch = 1 << 29;
    for (int i = 0; i < message->field_count(); ++i) {
      const FieldDescriptor* field = message->field(i);
      highest_field_number = std::max(highest_field_number, field->number());
      // Proto3 wraps each optional field in a synthetic oneof; the "real" accessor skips those, so
      // an optional scalar counts as a plain field here.
      if (field->real_containing_oneof() != nullptr) {
        lowest_branch = std::min(lowest_branch, field->number());
      } else {
        highest_plain = std::max(highest_plain, field->number());
      }
    }
    for (int i = 0; i < message->real_oneof_decl_count(); ++i) {
      // Real oneofs are stored ahead of the synthetic ones, so indexes below
      // real_oneof_decl_count() reach real ones only.
      ++by_name[message->oneof_decl(i)->name()];
    }
    if (message->real_oneof_decl_count() > 0) {
      // With plain fields 1 and 2 and branches 3 and 4, this compares 3 > 2. A message made up of
      // branches alone leaves highest_plain at 0 and passes.
      EXPECT_GT(lowest_branch, highest_plain) << message->full_name();
    }
  }
  // The counts add up to the thirty-five in the test's name: 29 + 1 + 2 + 1 + 1 + 1.
  EXPECT_EQ(by_name, (std::map<std::string, int>{{"value", 29},
                                                 {"payload", 1},
                                                 {"chunk", 2},
                                                 {"part", 1},
                                                 {"resource", 1},
                                                 {"selection", 1}}));
  EXPECT_EQ(highest_field_number, 32);
}

TEST_F(SidecarSchema, DeclaresFourteenServicesWithNinetyMethods) {
  const std::map<std::string, int> expected{
      {"TaskService", 4},        {"ResourceService", 7},        {"AgentService", 17},
      {"AnnotationService", 2},  {"ConversionService", 6},      {"EditingService", 11},
      {"LifecycleService", 2},   {"OptionalContentService", 4}, {"PageService", 8},
      {"ReadingService", 6},     {"SessionService", 3},         {"ArtifactService", 1},
      {"WatermarkAiService", 5}, {"WatermarkService", 14},
  };
  std::map<std::string, int> actual;
  std::set<std::string> streaming;
  int methods = 0;
  for (const auto* file : schema().protocol_files()) {
    for (int s = 0; s < file->service_count(); ++s) {
      const auto* service = file->service(s);
      // Only files with a service reach this line, so unlike the message totals the map has no
      // entries of 0.
      actual[service->name()] = service->method_count();
      for (int m = 0; m < service->method_count(); ++m) {
        const auto* method = service->method(m);
        ++methods;
        // Each call takes a single request message; streaming, where it exists, runs from server
        // to client, and the set below names the seven methods that do it.
        EXPECT_FALSE(method->client_streaming()) << method->full_name();
        if (method->server_streaming()) {
          streaming.insert(method->full_name());
        }
      }
    }
  }
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(methods, 90);
  EXPECT_EQ(streaming, (std::set<std::string>{
                           "kelvor.sidecar.v2.TaskService.WatchTask",
                           "kelvor.sidecar.v2.ArtifactService.ReadArtifact",
                           "kelvor.sidecar.v2.ResourceService.ReadResource",
                           "kelvor.sidecar.v2.ConversionService.ConfirmFile",
                           "kelvor.sidecar.v2.AgentService.ConfirmExtract",
                           "kelvor.sidecar.v2.AgentService.PreviewExtract",
                           "kelvor.sidecar.v2.WatermarkAiService.Begin",
                       }));
}

TEST_F(SidecarSchema, MarksRequiredOnlyOnFieldsThatTrackPresence) {
  std::map<std::string, int> by_file;
  std::map<std::string, int> scalars_by_type;
  int messages = 0;
  int total = 0;
  for (const auto* field : schema().fields()) {
    const auto required = schema().options().required(*field);
    if (!required) {
      continue;
    }
    // An explicit false would still count as present and get this far, so the mark is either true
    // or left out.
    EXPECT_TRUE(*required) << field->full_name();
    // Without presence a reader can't tell a missing field from one set to 0 or "", so a required
    // mark couldn't be enforced. Repeated and map fields have no presence and therefore can't
    // carry the mark.
    EXPECT_TRUE(field->has_presence()) << field->full_name();
    ++total;
    ++by_file[short_name(*field->file())];
    if (field->type() == FieldDescriptor::TYPE_MESSAGE) {
      // A oneof member tracks presence too, but at most one branch is set at a time, so requiring
      // a particular one would contradict the oneof.
      EXPECT_EQ(field->real_containing_oneof(), nullptr) << field->full_name();
      ++messages;
    } else {
      // Also rules out scalar oneof branches, which have presence without the optional keyword.
      EXPECT_TRUE(field->has_optional_keyword()) << field->full_name();
      ++scalars_by_type[field->type_name()];
    }
  }
  EXPECT_EQ(total, 1217);
  EXPECT_EQ(by_file, (std::map<std::string, int>{{"models.proto", 1133},
                                                 {"watermark_ai.proto", 37},
                                                 {"agent.proto", 25},
                                                 {"pages.proto", 8},
                                                 {"editing.proto", 7},
                                                 {"reading.proto", 4},
                                                 {"resources.proto", 3}}));
  // The two kinds together give the total: 287 messages and 930 scalars (456 + 227 + 134 + 56 + 48
  // + 9) make 1217.
  EXPECT_EQ(messages, 287);
  EXPECT_EQ(scalars_by_type, (std::map<std::string, int>{{"string", 456},
                                                         {"double", 227},
                                                         {"uint32", 134},
                                                         {"bool", 56},
                                                         {"uint64", 48},
                                                         {"sint32", 9}}));
}

TEST_F(SidecarSchema, ListsAllowedLiteralsAsJsonArrays) {
  std::map<std::string, int> by_file;
  std::map<std::string, int> by_kind;
  for (const auto* field : schema().fields()) {
    const auto literals = schema().options().literals(*field);
    if (!literals) {
      continue;
    }
    ++by_file[short_name(*field->file())];
    // The oneof test comes first, then the optional keyword; what is left is "plain". The expected
    // map has no plain key, so literals on a field without presence would fail the comparison.
    const std::string kind =
        field->real_containing_oneof() != nullptr ? std::string{"oneof "} + field->type_name()
        : field->has_optional_keyword()           ? std::string{"optional "} + field->type_name()
                                                  : std::string{"plain "} + field->type_name();
    ++by_kind[kind];
    // The size check guards front() and back(), which are undefined on an empty string. Only the
    // outer brackets are tested here; the exact text is compared for three sample fields below.
    EXPECT_TRUE(literals->size() >= 2 && literals->front() == '[' && literals->back() == ']')
        << field->full_name() << ": " << *literals;
  }
  EXPECT_EQ(by_file, (std::map<std::string, int>{{"models.proto", 180}, {"agent.proto", 2}}));
  EXPECT_EQ(by_kind, (std::map<std::string, int>{{"optional string", 166},
                                                 {"optional uint32", 14},
                                                 {"optional double", 1},
                                                 {"oneof string", 1}}));

  const auto* role = schema().pool().FindFieldByName("kelvor.sidecar.v2.AgentHistoryTurn.role");
  const auto* kind = schema().pool().FindFieldByName("kelvor.sidecar.v2.AgentMemoryCommand.kind");
  const auto* degrees =
      schema().pool().FindFieldByName("kelvor.sidecar.v2.DtoEditorPageMutationRequest5.degrees");
  ASSERT_NE(role, nullptr);
  ASSERT_NE(kind, nullptr);
  ASSERT_NE(degrees, nullptr);
  // Compares an optional with plain text: nullopt equals no string, so a lost option fails here
  // without being dereferenced.
  EXPECT_EQ(schema().options().literals(*role), R"(["user", "assistant"])");
  EXPECT_EQ(schema().options().literals(*kind), R"(["preference", "fact", "delete", "clear"])");
  // A numeric field lists bare JSON numbers, while the string fields above have quoted ones.
  EXPECT_EQ(schema().options().literals(*degrees), "[90]");
}

TEST_F(SidecarSchema, ShapesEveryModelMessageAndTheTwoNullableUnions) {
  std::map<int, int> by_shape;
  std::set<std::string> shaped_outside_models;
  for (const auto* message : schema().messages()) {
    const auto shape = schema().options().shape(*message);
    const bool in_models = short_name(*message->file()) == "models.proto";
    // Works in both directions: a model message without a shape fails, and so does a shape
    // elsewhere on a message whose name doesn't start with "Nullable".
    EXPECT_EQ(shape.has_value(), in_models || message->name().starts_with("Nullable"))
        << message->full_name();
    if (!shape) {
      continue;
    }
    ++by_shape[*shape];
    if (!in_models) {
      shaped_outside_models.insert(message->name());
    }
  }
  // OBJECT, LIST, TUPLE, UNION, MAP, NULL; no message is SCALAR.
  EXPECT_EQ(by_shape, (std::map<int, int>{{0, 201}, {1, 154}, {2, 62}, {3, 28}, {4, 7}, {5, 1}}));
  EXPECT_EQ(shaped_outside_models, (std::set<std::string>{"NullableNumber", "NullableText"}));
}

// The codec relies on each shape's fixed layout.
TEST_F(SidecarSchema, ShapedMessagesFollowTheirShapesLayout) {
  int unions_with_null = 0;
  int null_first = 0;
  std::map<int, int> tuple_sizes;
  for (const auto* message : schema().messages()) {
    const auto shape = schema().options().shape(*message);
    if (!shape) {
      continue;
    }
    const std::string name = message->full_name();
    switch (*shape) {
      case 1: {  // LIST
        // Fatal, since field(0) is read next; a failure ends the whole test and not just this
        // message.
        ASSERT_EQ(message->field_count(), 1) << name;
        const auto* items = message->field(0);
        EXPECT_EQ(items->name(), "items") << name;
        EXPECT_EQ(items->number(), 1) << name;
        // A map field is also repeated, so is_repeated() alone would let a map pass as a list.
        EXPECT_TRUE(items->is_repeated() && !items->is_map()) << name;
        EXPECT_EQ(items->json_name(), "items") << name;
        break;
      }
      case 2: {  // TUPLE
        ++tuple_sizes[message->field_count()];
        for (int i = 0; i < message->field_count(); ++i) {
          const auto* item = message->field(i);
          // Names and numbers count from 1 while the index counts from 0: index 0 is item_1 with
          // number 1 and JSON name "item1". Any gap or reordering in a tuple breaks the match.
          EXPECT_EQ(item->name(), "item_" + std::to_string(i + 1)) << name;
          EXPECT_EQ(item->number(), i + 1) << name;
          EXPECT_EQ(item->json_name(), "item" + std::to_string(i + 1)) << name;
          // Scalar items are proto3 optional; message items track presence anyway.
          EXPECT_TRUE(item->message_type() != nullptr || item->has_optional_keyword()) << name;
          // Compares the optional itself, so a tuple item without the mark fails just like one
          // marked false.
          EXPECT_EQ(schema().options().required(*item), true) << name;
        }
        break;
      }
      case 3: {  // UNION
        ASSERT_EQ(message->real_oneof_decl_count(), 1) << name;
        EXPECT_EQ(message->oneof_decl(0)->name(), "value") << name;
        // Every field must be a branch of the one oneof; a field beside it would make the two
        // counts differ.
        EXPECT_EQ(message->oneof_decl(0)->field_count(), message->field_count()) << name;
        bool has_null = false;
        for (int i = 0; i < message->field_count(); ++i) {
          const auto* branch = message->field(i);
          // A scalar branch has no message type, hence the null check before the name is read.
          if (branch->message_type() != nullptr && branch->message_type()->name() == "NullMarker") {
            has_null = true;
            // Counts the unions that declare the null branch first, 16 of the 19 that have one;
            // the position is the declaration index, not the field number.
            null_first += i == 0 ? 1 : 0;
          }
        }
        unions_with_null += has_null ? 1 : 0;
        break;
      }
      case 4: {  // MAP
        ASSERT_EQ(message->field_count(), 1) << name;
        EXPECT_EQ(message->field(0)->name(), "items") << name;
        EXPECT_EQ(message->field(0)->number(), 1) << name;
        EXPECT_TRUE(message->field(0)->is_map()) << name;
        // The name protoc generates for the entry type of a map field called items.
        EXPECT_EQ(message->field(0)->message_type()->name(), "ItemsEntry") << name;
        break;
      }
      case 5:  // NULL
        EXPECT_EQ(message->name(), "NullMarker");
        EXPECT_EQ(message->field_count(), 0);
        break;
      // Objects land here: their fields differ from message to message, so there is no fixed
      // layout to check.
      default:
        break;
    }
  }
  EXPECT_EQ(unions_with_null, 19);
  EXPECT_EQ(null_first, 16);
  // The sizes cover all 62 tuples: 30 pairs, 4 triples, 27 of four items and 1 of six.
  EXPECT_EQ(tuple_sizes, (std::map<int, int>{{2, 30}, {3, 4}, {4, 27}, {6, 1}}));
}

TEST_F(SidecarSchema, BindsReadsToSnapshotsAndChangesToOperationContexts) {
  int snapshot_fields = 0;
  int context_requests = 0;
  for (const auto* field : schema().fields()) {
    const auto* type = field->message_type();
    // Scalars and enums have no message type and can't be either reference.
    if (type == nullptr) {
      continue;
    }
    if (type->full_name() == "kelvor.sidecar.v2.SnapshotRef") {
      EXPECT_EQ(field->name(), "snapshot") << field->full_name();
      ++snapshot_fields;
    }
    if (type->full_name() == "kelvor.sidecar.v2.OperationContext") {
      EXPECT_EQ(field->name(), "context") << field->full_name();
      // The context has to be the first field of whatever message carries it, while a snapshot is
      // held to its name alone and may have any number.
      EXPECT_EQ(field->number(), 1) << field->full_name();
      ++context_requests;
    }
  }
  EXPECT_EQ(snapshot_fields, 27);
  EXPECT_EQ(context_requests, 42);
}

// JSON names follow protoc's lowerCamel default except where the records keep
// snake_case keys.
TEST_F(SidecarSchema, KeepsTheRecordsJsonNames) {
  // schema_version is listed twice on purpose: the choice is made per message, camel case in
  // AgentConversationCreated and snake case in AgentProfile. A key such as finished_at needs an
  // explicit json_name, as the default would be finishedAt. "content" has no underscore and reads
  // the same either way.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"kelvor.sidecar.v2.SnapshotRef.artifact_revision_id", "artifactRevisionId"},
      {"kelvor.sidecar.v2.TaskEvent.text_delta", "textDelta"},
      {"kelvor.sidecar.v2.ResourceRequest.merge_thumbnail", "mergeThumbnail"},
      {"kelvor.sidecar.v2.TextPreflightReply.suggested_font_size", "suggestedFontSize"},
      {"kelvor.sidecar.v2.AgentConversationCreated.schema_version", "schemaVersion"},
      {"kelvor.sidecar.v2.AgentProfile.schema_version", "schema_version"},
      {"kelvor.sidecar.v2.AgentMemoryValues.preferred_format", "preferred_format"},
      {"kelvor.sidecar.v2.AgentMemoryItem.created_at", "created_at"},
      {"kelvor.sidecar.v2.AgentRun.finished_at", "finished_at"},
      {"kelvor.sidecar.v2.AgentRunCandidate.export_status", "export_status"},
      {"kelvor.sidecar.v2.AiRawReview.supporting_evidence_ids", "supporting_evidence_ids"},
      {"kelvor.sidecar.v2.AiRawDiscovery.region_norm", "region_norm"},
      {"kelvor.sidecar.v2.AiGatewayBody.content", "content"},
  };
  for (const auto& [name, json_name] : cases) {
    const auto* field = schema().pool().FindFieldByName(name);
    ASSERT_NE(field, nullptr) << name;
    EXPECT_EQ(field->json_name(), json_name) << name;
  }
}

}  // namespace

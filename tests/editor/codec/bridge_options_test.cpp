/*
 * Checks the two ways the codec uses schema options: bridge_option reads one option by name from a
 * descriptor's options, and check_bridge_literals holds a JSON value against the literals its
 * field allows. Descriptors come from find_sidecar_message, directly or through field_of, under
 * names without a package. The walk over the whole schema lives in expect_carried_option_values,
 * which another test binary runs too.
 */
#include "editor/codec/bridge_options.hpp"

#include <gtest/gtest.h>

#include "carried_option_values.hpp"
#include "codec_test_support.hpp"
#include "editor/codec/schema_pool.hpp"

namespace wendle::editor::codec {
namespace {

using testing::json;

// Both names must exist in the schema, because the returned reference cannot stand for a missing
// field.
const google::protobuf::FieldDescriptor& field_of(const char* message, const char* field) {
  const auto* descriptor = find_sidecar_message(message);
  EXPECT_NE(descriptor, nullptr) << message;
  return *descriptor->FindFieldByName(field);
}

TEST(BridgeOptions, ReadTheCarriedValuesWithoutGeneratedBridgeClasses) {
  testing::expect_carried_option_values();
}

TEST(BridgeOptions, UnsetOptionsReadAsTheirDefaults) {
  const auto* command = find_sidecar_message("AiFailCommand");  // no shape option
  ASSERT_NE(command, nullptr);
  // Variants are equal only when they hold the same alternative, so these checks pin the type of
  // each default (int32, bool, string) as well as its value.
  EXPECT_EQ(bridge_option(command->options(), "bridge_shape"), BridgeOptionValue{0});
  const auto& accept = field_of("DtoEditorTextCommitRequest", "accept_warnings");
  EXPECT_EQ(bridge_option(accept.options(), "bridge_required"), BridgeOptionValue{false});
  EXPECT_EQ(bridge_option(accept.options(), "bridge_literals"), BridgeOptionValue{std::string{}});
}

TEST(BridgeOptionsDeathTest, AnOptionThePoolDoesNotDefineStopsTheProcess) {
  const auto* command = find_sidecar_message("AiFailCommand");
  ASSERT_NE(command, nullptr);
  // The statement runs in a child process, and the text must match what that process writes to
  // stderr before it dies.
  EXPECT_DEATH((void)bridge_option(command->options(), "bridge_colour"), "bridge option missing");
}

TEST(CheckBridgeLiterals, ComparesNumberFormsAndCaseStrictly) {
  struct Case {
    const char* message;
    const char* field;
    const char* value;
    bool allowed;
  };
  const Case cases[] = {
      {"DtoEditorTextPreviewOperation10", "line_cap", "2", true},
      {"DtoEditorTextPreviewOperation10", "line_cap", "0", true},
      {"DtoEditorTextPreviewOperation10", "line_cap", "2.0", false},
      {"DtoEditorTextPreviewOperation10", "line_cap", "3", false},
      {"DtoEditorTextPreviewOperation10", "line_cap", "\"2\"", false},
      {"DtoEditorPagePayloadSource_orderItem", "kind", "\"image\"", true},
      {"DtoEditorPagePayloadSource_orderItem", "kind", "\"Text\"", false},
      {"DtoEditorPageMutationRequest5", "degrees", "90", true},
      {"DtoEditorPageMutationRequest5", "degrees", "90.0", false},
      // Without literals every value passes.
      {"DtoEditorTextCommitRequest", "preview_id", "[1, {\"a\": null}]", true},
  };
  // A refusal counts only with the codec's one error code and no detail, so failing for another
  // reason fails the case.
  for (const auto& c : cases) {
    const auto checked = check_bridge_literals(field_of(c.message, c.field), json(c.value));
    if (c.allowed)
      EXPECT_TRUE(checked.has_value()) << c.field << " " << c.value;
    else
      EXPECT_TRUE(testing::refused(checked)) << c.field << " " << c.value;
  }
  // A non-negative integer built in code (signed) is the same integer as one read from text.
  EXPECT_TRUE(check_bridge_literals(field_of("DtoEditorTextPreviewOperation10", "line_cap"),
                                    base::JsonValue(std::int64_t{1}))
                  .has_value());
}

}  // namespace
}  // namespace wendle::editor::codec

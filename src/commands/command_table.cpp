/*
 * Declares the commands the front end can call as one compile-time table and finds a row by its
 * name. A row binds a name to its body, the place it runs, the form of its answer, the states it
 * borrows and the codecs of its arguments. Static assertions hold the table to its counts, its
 * name order and the tie between reads and deadlines, so an edit that breaks one of them stops the
 * build. A second constant, built from the table, groups the row numbers by name length, and a
 * lookup compares only names as long as the one asked for. Nothing here changes at run time.
 */
#include "commands/command_table.hpp"

#include <cstdint>

#include "commands/account/sign_in_commands.hpp"
#include "commands/agent/agent_commands.hpp"
#include "commands/command_frame.hpp"
#include "commands/document_open/document_open_commands.hpp"
#include "commands/editor/annotation_commands.hpp"
#include "commands/editor/byte_commands.hpp"
#include "commands/editor/document_commands.hpp"
#include "commands/editor/font_commands.hpp"
#include "commands/editor/icon_commands.hpp"
#include "commands/editor/image_commands.hpp"
#include "commands/editor/layer_commands.hpp"
#include "commands/editor/merge_commands.hpp"
#include "commands/editor/optional_content_exchange.hpp"
#include "commands/editor/page_output_commands.hpp"
#include "commands/editor/page_reading_commands.hpp"
#include "commands/editor/preview_range_command.hpp"
#include "commands/editor/sidecar_health_command.hpp"
#include "commands/editor/source_commands.hpp"
#include "commands/editor/text_edit_commands.hpp"
#include "commands/editor/watermark_commands.hpp"
#include "commands/paid_model/agent_grant_commands.hpp"
#include "commands/paid_model/paid_model_commands.hpp"
#include "commands/paid_model/watermark_ai_commands.hpp"
#include "commands/reports/report_commands.hpp"
#include "commands/shell/default_pdf_commands.hpp"
#include "commands/telemetry/telemetry_commands.hpp"
#include "commands/update/update_commands.hpp"
#include "commands/word/word_commands.hpp"
#include "types/agent_records.hpp"
#include "types/drag_layers_request.hpp"
#include "types/iconify_request.hpp"
#include "types/optional_content_request.hpp"
#include "types/page_edit_requests.hpp"
#include "types/page_output_requests.hpp"
#include "types/paid_model_requests.hpp"
#include "types/report_records.hpp"
#include "types/stamp_library_request.hpp"
#include "types/text_commit_request.hpp"
#include "types/text_edit_requests.hpp"
#include "types/unknown_unicode_preview_request.hpp"
#include "types/watermark_addition_request.hpp"
#include "types/watermark_request.hpp"
#include "types/word_request.hpp"

namespace wendle::commands {
namespace {

// The table is written in the dispatcher's vocabulary (command<>, States<>, Arg<>, the codecs).
using namespace app;

using enum Runs;
using enum Answers;
using namespace codec;
using types::RecordIo;

using Auth = AuthState;
using Telemetry = TelemetryState;
using Sidecar = EditorSidecarState;
using DocumentOpen = DocumentOpenState;
using Update = UpdateState;
using Grants = AgentAiGrants;

// The reads are what the page view and its panels fire on their own, by the page, the byte range
// or the asset, as the user scrolls, searches or opens a panel, each kind in a lane of its own
// (command_lanes.hpp): the page reads (`page_read`: page models and batches of them, sources,
// annotations and layers of a page, search pages) and the byte reads (`byte_read`: the document's
// and a preview's bytes, merge thumbnails, and the bytes of the fonts and images shown). They
// change nothing. Each names the deadline its body gives its sidecar call (15 s for the byte ranges
// and thumbnails too), which the dispatcher counts from when the read is asked. Every command a
// user waits on by itself (health, previews, commits, saves, outputs, a source's detail, a unit's
// properties, a whole view's bytes) runs as a `task`.
constexpr CommandEntry kCommands[] = {
    // Account, reports, telemetry and updates.
    command<"auth_logout", main_thread, json, &auth_logout, States<Auth, Telemetry>>(),
    command<"auth_session", task, json, &auth_session, States<Auth>>(),
    command<"auth_wechat_poll", task, json, &auth_wechat_poll, States<Auth, Telemetry>,
            Arg<"ticket", Text>>(),
    command<"auth_wechat_start", task, json, &auth_wechat_start, States<Auth>>(),
    command<"default_pdf_settings", main_thread, json, &default_pdf_settings, States<>>(),
    command<"default_pdf_status", task, json, &default_pdf_status, States<>>(),

    // The document-open queue.
    command<"document_open_ack", main_thread, json, &document_open_ack, States<DocumentOpen>,
            Arg<"id", Text>, Arg<"delivery", Unsigned64>>(),
    command<"document_open_inbox", main_thread, json, &document_open_inbox, States<DocumentOpen>>(),
    command<"document_open_pick", task, json, &document_open_pick, States<>>(),
    command<"document_open_release", main_thread, json, &document_open_release,
            States<DocumentOpen>, Arg<"id", Text>, Arg<"delivery", Unsigned64>>(),
    command<"document_open_session", task, json, &document_open_session, States<>,
            Arg<"id", Text>>(),

    // The AI agent.
    command<"editor_agent_chat", task, json, &commands::editor_agent_chat,
            States<Auth, Grants, Sidecar>, Arg<"sessionId", Text>, Arg<"question", Text>,
            Arg<"configId", Signed>, Arg<"history", base::ListCodec<RecordIo<types::ChatTurn>>>,
            Arg<"conversationId", OptionalText>,
            Arg<"selection", base::OptionalCodec<RecordIo<types::AgentSelection>>>>(),
    command<"editor_agent_extract_cancel", task, json, &commands::editor_agent_extract_cancel,
            States<Auth, Sidecar>, Arg<"sessionId", Text>, Arg<"outputId", Text>>(),
    command<"editor_agent_extract_export", task, json, &commands::editor_agent_extract_export,
            States<Auth, Sidecar>, Arg<"sessionId", Text>, Arg<"outputId", Text>,
            Arg<"sha256", Text>>(),
    command<"editor_agent_extract_preview", task, json, &commands::editor_agent_extract_preview,
            States<Sidecar>, Arg<"sessionId", Text>, Arg<"outputId", Text>,
            Arg<"pageNumber", Unsigned>>(),
    command<"editor_agent_history", task, json, &commands::editor_agent_history, States<Sidecar>,
            Arg<"sessionId", Text>>(),
    command<"editor_agent_manage", task, json, &commands::editor_agent_manage, States<Sidecar>,
            Arg<"sessionId", Text>, Arg<"action", Text>, Arg<"itemId", OptionalText>>(),
    command<"editor_agent_models", task, json, &commands::editor_agent_models, States<Auth>>(),
    command<"editor_agent_open_link", task, json, &commands::editor_agent_open_link, States<>,
            Arg<"url", Text>>(),

    // Editor commands.
    within_deadline(kGetDeadline,
                    command<"editor_annotations", page_read, json, &commands::editor_annotations,
                            States<Sidecar>, Arg<"sessionId", Text>, Arg<"expectedRevision", Text>,
                            Arg<"page", OptionalU32>>()),
    command<"editor_annotations_view", task, bytes, &commands::editor_annotations_view,
            States<Sidecar>, Arg<"sessionId", Text>, Arg<"expectedRevision", Text>,
            Arg<"previewId", OptionalText>, Arg<"hiddenIds", OptionalTexts>>(),
    command<"editor_bookmark_summary", task, json, &commands::editor_bookmark_summary,
            States<Auth, Sidecar>, Arg<"sessionId", Text>>(),
    command<"editor_create_blank_session", task, json, &commands::editor_create_blank_session,
            States<Sidecar>>(),
    command<"editor_delete_font", task, json, &commands::editor_delete_font, States<Sidecar>,
            Arg<"assetId", Text>>(),
    command<"editor_delete_preview", task, json, &commands::editor_delete_preview, States<Sidecar>,
            Arg<"sessionId", Text>, Arg<"request", RecordIo<types::DeletePreviewRequest>>>(),
    command<"editor_drag_layers", task, json, &commands::editor_drag_layers, States<Sidecar>,
            Arg<"sessionId", Text>, Arg<"request", RecordIo<types::DragLayersRequest>>>(),
    command<"editor_export_image_asset", task, json, &commands::editor_export_image_asset,
            States<Sidecar>, Arg<"assetId", Text>, Arg<"outputPath", Text>>(),
    within_deadline(kGetDeadline,
                    command<"editor_font_bytes", byte_read, bytes, &commands::editor_font_bytes,
                            States<Sidecar>, Arg<"assetId", Text>>()),
    command<"editor_fonts", task, json, &commands::editor_fonts, States<Sidecar>>(),
    command<"editor_icons", task, json, &commands::editor_icons, States<Sidecar>,
            Arg<"request", RecordIo<types::IconifyRequest>>>(),
    within_deadline(kGetDeadline,
                    command<"editor_image_bytes", byte_read, bytes, &commands::editor_image_bytes,
                            States<Sidecar>, Arg<"assetId", Text>>()),
    command<"editor_import_font_file", task, json, &commands::editor_import_font_file,
            States<Sidecar>, Arg<"fontPath", Text>>(),
    command<"editor_import_image_file", task, json, &commands::editor_import_image_file,
            States<Sidecar>, Arg<"imagePath", Text>>(),
    command<"editor_import_system_font", task, json, &commands::editor_import_system_font,
            States<Sidecar>, Arg<"fontId", Text>>(),
    command<"editor_merge_import", task, json, &commands::editor_merge_import,
            States<Auth, Sidecar>, Arg<"sessionId", Text>, Arg<"pdfPaths", Texts>,
            Arg<"reset", Boolean>>(),
    command<"editor_merge_output", task, json, &commands::editor_merge_output,
            States<Auth, Sidecar>, Arg<"sessionId", Text>,
            Arg<"request", RecordIo<types::EditorMergeOutputRequest>>, Arg<"outputPath", Text>>(),
    command<"editor_merge_remove", task, json, &commands::editor_merge_remove,
            States<Auth, Sidecar>, Arg<"sessionId", Text>, Arg<"sourceId", Text>>(),
    within_deadline(
        kGetDeadline,
        command<"editor_merge_thumbnail", byte_read, json, &commands::editor_merge_thumbnail,
                States<Auth, Sidecar>, Arg<"sessionId", Text>, Arg<"sourceId", Text>,
                Arg<"page", Unsigned>>()),
    within_deadline(
        kOptionalContentDeadline,
        command<"editor_optional_content", page_read, json, &commands::editor_optional_content,
                States<Sidecar>, Arg<"sessionId", Text>, Arg<"page", Unsigned>>()),
    command<"editor_optional_content_pdf", task, bytes, &commands::editor_optional_content_pdf,
            States<Sidecar>, Arg<"sessionId", Text>, Arg<"revision", Text>,
            Arg<"viewRevision", Text>, Arg<"previewId", OptionalText>>(),
    command<"editor_optional_content_preview", task, json,
            &commands::editor_optional_content_preview, States<Sidecar>, Arg<"sessionId", Text>,
            Arg<"request", RecordIo<types::OptionalContentRequest>>>(),
    command<"editor_optional_content_view", task, json, &commands::editor_optional_content_view,
            States<Sidecar>, Arg<"sessionId", Text>,
            Arg<"request", RecordIo<types::OptionalContentRequest>>>(),
    within_deadline(kGetDeadline,
                    command<"editor_page", page_read, json, &commands::editor_page, States<Sidecar>,
                            Arg<"sessionId", Text>, Arg<"page", Unsigned>>()),
    command<"editor_page_commit", task, json, &commands::editor_page_commit, States<Sidecar>,
            Arg<"sessionId", Text>, Arg<"request", RecordIo<types::TextCommitRequest>>>(),
    command<"editor_page_history", task, json, &commands::editor_page_history, States<Sidecar>,
            Arg<"sessionId", Text>, Arg<"request", RecordIo<types::PageHistoryRequest>>>(),
    command<"editor_page_output", task, json, &commands::editor_page_output, States<Auth, Sidecar>,
            Arg<"sessionId", Text>, Arg<"request", RecordIo<types::PageOutputRequest>>,
            Arg<"outputPath", OptionalText>, Arg<"outputDirectory", OptionalText>,
            Arg<"baseName", OptionalText>>(),
    command<"editor_page_preview", task, json, &commands::editor_page_preview, States<Sidecar>,
            Arg<"sessionId", Text>, Arg<"request", RecordIo<types::PageMutationRequest>>>(),
    within_deadline(kPostDeadline,
                    command<"editor_pages", page_read, json, &commands::editor_pages,
                            States<Sidecar>, Arg<"sessionId", Text>, Arg<"pages", Unsigneds>>()),
    within_deadline(
        kGetDeadline,
        command<"editor_pdf_range", byte_read, bytes, &commands::editor_pdf_range, States<Sidecar>,
                Arg<"sessionId", Text>, Arg<"artifactRevisionId", Text>, Arg<"start", Unsigned>,
                Arg<"end", Unsigned>>()),
    within_deadline(
        kGetDeadline,
        command<"editor_preview_pdf_range", byte_read, bytes, &commands::editor_preview_pdf_range,
                States<Sidecar>, Arg<"sessionId", Text>, Arg<"previewId", Text>,
                Arg<"start", Unsigned>, Arg<"end", Unsigned>>()),
    command<"editor_properties", task, json, &commands::editor_properties, States<Sidecar>,
            Arg<"sessionId", Text>, Arg<"page", Unsigned>, Arg<"unitId", Text>,
            Arg<"revision", Text>>(),
    command<"editor_save_pdf", task, json, &commands::editor_save_pdf,
            States<Auth, Telemetry, Sidecar>, Arg<"sessionId", Text>>(),
    command<"editor_save_pdf_as", task, json, &commands::editor_save_pdf_as,
            States<Auth, Telemetry, Sidecar>, Arg<"sessionId", Text>, Arg<"outputPath", Text>>(),
    within_deadline(kPostDeadline,
                    command<"editor_search", page_read, json, &commands::editor_search,
                            States<Sidecar>, Arg<"sessionId", Text>, Arg<"pages", Unsigneds>,
                            Arg<"query", Text>, Arg<"revision", OptionalText>>()),
    command<"editor_set_font_references", task, json, &commands::editor_set_font_references,
            States<Sidecar>, Arg<"sessionId", Text>, Arg<"assetIds", Texts>>(),
    command<"editor_sidecar_health", task, json, &commands::editor_sidecar_health,
            States<Sidecar>>(),
    command<"editor_source_delete_commit", task, json, &commands::editor_source_delete_commit,
            States<Sidecar>, Arg<"sessionId", Text>, Arg<"confirmationId", Text>,
            Arg<"confirmed", Boolean>>(),
    command<"editor_source_delete_prepare", task, json, &commands::editor_source_delete_prepare,
            States<Sidecar>, Arg<"sessionId", Text>, Arg<"page", Unsigned>, Arg<"sourceId", Text>,
            Arg<"revision", Text>>(),
    command<"editor_source_detail", task, json, &commands::editor_source_detail, States<Sidecar>,
            Arg<"sessionId", Text>, Arg<"page", Unsigned>, Arg<"sourceId", Text>,
            Arg<"revision", Text>, Arg<"offset", Unsigned>>(),
    command<"editor_source_image_asset", task, json, &commands::editor_source_image_asset,
            States<Sidecar>, Arg<"sessionId", Text>, Arg<"elementId", Text>>(),
    command<"editor_source_text_check", task, json, &commands::editor_source_text_check,
            States<Sidecar>, Arg<"sessionId", Text>,
            Arg<"request", RecordIo<types::SourceTextCheckRequest>>>(),
    within_deadline(kGetDeadline,
                    command<"editor_sources", page_read, json, &commands::editor_sources,
                            States<Sidecar>, Arg<"sessionId", Text>, Arg<"page", Unsigned>,
                            Arg<"offset", Unsigned>, Arg<"revision", OptionalText>>()),
    command<"editor_stamp_library", task, json, &commands::editor_stamp_library, States<Sidecar>,
            Arg<"sessionId", Text>, Arg<"request", RecordIo<types::StampLibraryRequest>>>(),
    command<"editor_system_fonts", task, json, &commands::editor_system_fonts, States<Sidecar>>(),
    command<"editor_text_commit", task, json, &commands::editor_text_commit, States<Sidecar>,
            Arg<"sessionId", Text>, Arg<"request", RecordIo<types::TextCommitRequest>>>(),
    command<"editor_text_preflight", task, json, &commands::editor_text_preflight, States<Sidecar>,
            Arg<"sessionId", Text>, Arg<"request", RecordIo<types::TextPreflightRequest>>>(),
    command<"editor_text_preview", task, json, &commands::editor_text_preview,
            States<Auth, Telemetry, Sidecar>, Arg<"sessionId", Text>,
            Arg<"request", RecordIo<types::TextPreviewRequest>>>(),
    command<"editor_unknown_unicode_commit", task, json, &commands::editor_unknown_unicode_commit,
            States<Sidecar>, Arg<"sessionId", Text>,
            Arg<"request", RecordIo<types::TextCommitRequest>>>(),
    command<"editor_unknown_unicode_inspect", task, json, &commands::editor_unknown_unicode_inspect,
            States<Sidecar>, Arg<"sessionId", Text>, Arg<"page", Unsigned>, Arg<"sourceId", Text>,
            Arg<"revision", Text>>(),
    command<"editor_unknown_unicode_preview", task, json, &commands::editor_unknown_unicode_preview,
            States<Sidecar>, Arg<"sessionId", Text>,
            Arg<"request", RecordIo<types::UnknownUnicodePreviewRequest>>>(),
    command<"editor_watermark_addition", task, json, &commands::editor_watermark_addition,
            States<Sidecar>, Arg<"sessionId", Text>,
            Arg<"request", RecordIo<types::WatermarkAdditionRequest>>>(),
    command<"editor_watermark_command", task, json, &commands::editor_watermark_command,
            States<Sidecar>, Arg<"sessionId", Text>,
            Arg<"request", types::WatermarkRequestCodec>>(),
    command<"editor_word_cancel", task, json, &commands::editor_word_cancel, States<Sidecar>,
            Arg<"sessionId", Text>, Arg<"taskId", Text>>(),
    command<"editor_word_export", task, json, &commands::editor_word_export, States<Auth, Sidecar>,
            Arg<"sessionId", Text>, Arg<"taskId", Text>, Arg<"fileId", Text>,
            Arg<"sha256", Text>>(),
    command<"editor_word_start", task, json, &commands::editor_word_start, States<Sidecar>,
            Arg<"sessionId", Text>, Arg<"request", RecordIo<types::WordRequest>>>(),
    command<"editor_word_status", task, json, &commands::editor_word_status, States<Sidecar>,
            Arg<"sessionId", Text>, Arg<"taskId", Text>>(),
    command<"editor_word_style", task, json, &commands::editor_word_style, States<Sidecar>,
            Arg<"sessionId", Text>>(),

    // Reports, telemetry and updates.
    command<"report_last", main_thread, json, &report_last, States<>>(),
    command<"report_remember", main_thread, json, &report_remember, States<>,
            Arg<"input", RecordIo<types::ReportInput>>>(),
    command<"report_submit", task, json, &report_submit, States<Auth>,
            Arg<"input", RecordIo<types::ReportInput>>>(),
    command<"telemetry_set_enabled", task, json, &telemetry_set_enabled, States<Auth, Telemetry>,
            Arg<"enabled", Boolean>>(),
    command<"telemetry_settings", main_thread, json, &telemetry_settings, States<Telemetry>>(),
    command<"update_check", task, json, &update_check, States<Update>>(),
    command<"update_open_download", task, json, &update_open_download, States<Update>>(),

    // The metered AI model service.
    command<"watermark_ai_agent_grant", task, json, &watermark_ai_agent_grant,
            States<Grants, Auth, Sidecar>, Arg<"sessionId", Text>,
            Arg<"request", RecordIo<types::GrantRequest>>>(),
    command<"watermark_ai_agent_grant_status", main_thread, json, &watermark_ai_agent_grant_status,
            States<Grants, Auth>, Arg<"sessionId", Text>, Arg<"grantId", Text>,
            Arg<"revoke", Boolean>>(),
    command<"watermark_ai_prepare", task, json, &watermark_ai_prepare, States<Auth, Sidecar>,
            Arg<"sessionId", Text>, Arg<"request", RecordIo<types::AiPreparation>>>(),
    command<"watermark_ai_send", task, json, &watermark_ai_send, States<Auth, Sidecar>,
            Arg<"sessionId", Text>, Arg<"request", RecordIo<types::AiSend>>>(),
    command<"watermark_paid_authorize", task, json, &watermark_paid_authorize, States<Auth>,
            Arg<"request", RecordIo<types::FeeAuthorization>>>(),
    command<"watermark_paid_options", task, json, &watermark_paid_options, States<Auth>>(),
    command<"watermark_paid_status", task, json, &watermark_paid_status, States<Auth>,
            Arg<"budgetId", Text>>(),
    command<"watermark_recharge_check", task, json, &watermark_recharge_check, States<Auth>,
            Arg<"orderId", Text>>(),
    command<"watermark_recharge_options", task, json, &watermark_recharge_options, States<Auth>>(),
    command<"watermark_recharge_prepare", task, json, &watermark_recharge_prepare, States<Auth>,
            Arg<"request", RecordIo<types::RechargePreparation>>>(),
};

// Taken from the array itself, so the loops and the index below follow the table's size. The
// literal in the first assertion is separate and has to be changed by hand with each row added or
// removed.
constexpr std::size_t kCount = std::size(kCommands);
// Lower bound of find_command's early exit. Three names have exactly 11 bytes: "auth_logout",
// "editor_page" and "report_last". A shorter command needs this lowered first, or the length
// assertion stops the build.
constexpr std::size_t kShortestName = 11;
// Besides bounding the lookup, this sizes LengthIndex::start and ends the loop that fills it, so
// raising it is enough to make room for a longer name. Two names reach 31 bytes:
// "editor_optional_content_preview" and "watermark_ai_agent_grant_status".
constexpr std::size_t kLongestName = 31;

// Serves the assertions below, so a predicate passed here must itself be usable in a constant
// expression. The parameter is `auto` because each lambda has a type of its own.
constexpr std::size_t count_where(auto predicate) {
  std::size_t n = 0;
  for (const auto& entry : kCommands) n += predicate(entry) ? 1 : 0;
  return n;
}

// Adding or dropping a row fails here until the figure is changed too, so a row lost in an edit or
// a merge is noticed at once. The figure also has to stay within a std::uint8_t, the type in which
// the length index stores row numbers and the row count itself.
static_assert(kCount == 94);
// None of the nine borrows the sidecar state. The helpers of command_frame.hpp block and belong on
// worker threads, so a body that uses them must not become a main_thread row; switching a row
// between main_thread and another place changes this count and stops the build.
static_assert(count_where([](const CommandEntry& e) { return e.runs == main_thread; }) == 9);
// The form of the answer does not follow from the lane. Of these six, four are byte_read rows,
// while editor_annotations_view and editor_optional_content_pdf answer bytes but run as tasks.
static_assert(count_where([](const CommandEntry& e) { return e.answers == bytes; }) == 6);
// The page reads do not share one deadline: editor_annotations, editor_page and editor_sources
// name kGetDeadline (15 s), editor_pages and editor_search name kPostDeadline (120 s), and
// editor_optional_content has a constant of its own.
static_assert(count_where([](const CommandEntry& e) { return e.runs == page_read; }) == 6);
// editor_merge_thumbnail counts here although it answers json, so these five are not simply the
// byte answers that are reads. With 9 main_thread rows, 6 page reads and 5 byte reads, the
// remaining 74 of the 94 rows are tasks, a figure that no assertion states.
static_assert(count_where([](const CommandEntry& e) { return e.runs == byte_read; }) == 5);
// Counts the rows on which the two facts disagree, so a result of zero proves both directions at
// once: no read lacks a deadline, and no task or main_thread row carries one.
static_assert(count_where([](const CommandEntry& e) {
                const bool read = e.runs == page_read || e.runs == byte_read;
                // With both sides as bools, `!=` is true exactly for a mismatch. editor_page is a
                // page_read with 15 s, so true != true adds nothing; without its within_deadline
                // wrapper it would be true != false, the count would be 1 and the build would
                // stop.
                return read != (e.read_deadline.count() > 0);
              }) == 0,
              "every read, and only a read, names its deadline");
// The lookup may reject a name by its length, and the index may stop at kLongestName, only because
// no row lies outside the two bounds. The check catches bounds that are too tight, not ones that
// are too loose: if the longest commands were removed, the old upper bound would still be correct
// and merely leave unused slots.
static_assert(count_where([](const CommandEntry& e) {
                return e.name.size() < kShortestName || e.name.size() > kLongestName;
              }) == 0);
// Searches for a neighbouring pair whose left name is greater than or equal to the right one;
// finding none means the names strictly ascend, which excludes duplicates as well as misplaced
// rows. An underscore sorts before the lower-case letters, so "editor_page_preview" comes before
// "editor_pages", and a name comes before its own extensions, as "editor_save_pdf" does before
// "editor_save_pdf_as". The lookup relies on the uniqueness, not on the order.
static_assert(std::ranges::adjacent_find(kCommands, std::ranges::greater_equal(),
                                         &CommandEntry::name) == std::ranges::end(kCommands),
              "names are unique and in byte order");

// The commands grouped by name length: the entries of length n are order[start[n]] up to
// order[start[n + 1]].
struct LengthIndex {
  // Row numbers of kCommands, each of 0 to 93 once when filled. One byte is enough for at most 255
  // rows; beyond that the casts in make_length_index would wrap silently, because start also has
  // to hold the row count.
  std::array<std::uint8_t, kCount> order{};
  // One slot for each length from 0 to 31 and a closing one, 33 in all, so that start[n + 1]
  // exists for the longest name too. A length that no command has gets the same value in both
  // slots, which makes its group empty.
  std::array<std::uint8_t, kLongestName + 2> start{};
};

// Fills the groups in order of length by going through the whole table once per length: 32 passes
// over 94 rows, 3,008 comparisons, all done while compiling. It depends on the length assertion
// above, since a name longer than kLongestName would match no pass and leave a trailing zero in
// `order`, which would pass for row 0.
constexpr LengthIndex make_length_index() {
  LengthIndex index;
  std::size_t next = 0;
  // Begins at 0, not at kShortestName, so that the position in `start` is simply the length.
  // Lengths 0 to 10 match no row and leave `next` at 0.
  for (std::size_t length = 0; length <= kLongestName; ++length) {
    // Has to be stored before the inner loop moves `next`: the value is both the beginning of this
    // group and the end of the one before. At length 11 it is 0; three rows match, so start[12]
    // becomes 3, and the five names of 12 bytes then make start[13] 8.
    index.start[length] = static_cast<std::uint8_t>(next);
    for (std::size_t i = 0; i < kCount; ++i) {
      // Rows are visited in table order, so the row numbers ascend within a group. The 11-byte
      // group, for example, is rows 0, 42 and 77, stored in order[0] to order[2].
      if (kCommands[i].name.size() == length) index.order[next++] = static_cast<std::uint8_t>(i);
    }
  }
  // Closes the last group, which has no following length to do it. `next` is 94 by now, and the
  // two 31-byte names sit in order[92] and order[93], between start[31] = 92 and start[32] = 94.
  // If this slot kept its initial 0, the lookup loop would end before its first step for both of
  // them.
  index.start[kLongestName + 1] = static_cast<std::uint8_t>(next);
  return index;
}

// Being constexpr, the index is computed by the compiler, and a write outside its arrays while it
// is built would be a compile error. At run time it is constant data: lookups need no set-up call
// before them and no lock between threads.
constexpr LengthIndex kByLength = make_length_index();

}  // namespace

// The span covers the rows in name order and refers to kCommands itself, which has static storage,
// so it stays valid for the whole run and the caller owns nothing.
std::span<const CommandEntry> command_table() { return kCommands; }

// Finds the row whose name equals `name` byte for byte, so case counts and a mere prefix does not
// match; the answer is null when there is none. The pointer leads into the static table: it may be
// kept as long as the program runs and must not be freed.
const CommandEntry* find_command(std::string_view name) {
  // Must stand before the reads of `start`, which has only 33 slots: a name of 40 bytes would
  // otherwise read slots 40 and 41, past its end. An empty name also leaves here.
  if (name.size() < kShortestName || name.size() > kLongestName) return nullptr;
  // Walks one half-open group, empty when no command has this length. "editor_icons" has 12 bytes,
  // so k may run from 3 to 7 over rows 1, 28, 29, 47 and 82; the third comparison, at k = 5, finds
  // row 29.
  for (std::size_t k = kByLength.start[name.size()]; k < kByLength.start[name.size() + 1]; ++k) {
    // Bound by reference because its address is what the function returns; the address of a local
    // copy would dangle once the loop step ended.
    const CommandEntry& entry = kCommands[kByLength.order[k]];
    if (entry.name == name) return &entry;
  }
  // Reached when the length is within the bounds but no row has the name, as with a misspelt
  // "editor_iconz", which is compared with all five 12-byte names first. Callers have to test for
  // null before they use the entry.
  return nullptr;
}

}  // namespace wendle::commands

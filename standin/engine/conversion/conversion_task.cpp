/*
 * Carries one Word conversion from request to finished task. queued_conversion builds the first
 * record from the request. start_conversion_work then gathers what the work needs into a Work,
 * settles whether the request must be refused, and hands both record and work to the conversion
 * store. The work's run moves the stored record through its stages while sending progress events,
 * and ends in success, failure or cancellation. Each ending sends the record, where there is one,
 * before the closing status.
 */
#include "standin/engine/conversion/conversion_task.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "standin/engine/conversion/word_conversion.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

constexpr std::uint32_t kExpiresInSeconds = 600;

TaskWatchEvent progress_event(const char* stage, double fraction) {
  TaskWatchEvent item;
  item.event.mutable_progress()->set_stage(stage);
  item.event.mutable_progress()->set_fraction(fraction);
  return item;
}

TaskWatchEvent record_event(const v2::DtoEditorAgentChatResultWordTask& record) {
  TaskWatchEvent item;
  *item.event.mutable_conversion() = record;
  return item;
}

// The error is copied into the event, so the caller's may go once this returns. Without one, the
// status's error field is left unset.
TaskWatchEvent status_event(v2::TaskState state, const v2::ErrorDetail* error = nullptr) {
  TaskWatchEvent item;
  item.event.mutable_status()->set_state(state);
  if (error) *item.event.mutable_status()->mutable_error() = *error;
  return item;
}

// The file's suggested name: the document's own name with ".docx".
std::string suggested_name(const std::string& source) {
  // Only an absolute path lends its name: on a POSIX system "/tmp/report.v2.pdf" has the stem
  // "report.v2" and gives "report.v2.docx". A relative or empty path gives "document.docx".
  const std::filesystem::path path(source);
  const std::string stem = path.is_absolute() ? path.stem().string() : std::string();
  return (stem.empty() ? std::string("document") : stem) + ".docx";
}

// Caps the count instead of letting it wrap: 4294967296 becomes 4294967295, where a plain cast
// would give 0.
std::uint32_t clamped(std::uint64_t count) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

void fill_quality(v2::DtoEditorAgentChatResultWordTask& record, const ConvertedWord& word,
                  const WordConversionRequest& request) {
  auto* quality = record.mutable_quality();
  quality->set_generation("generated");
  // Only these two codes lower the content to "partial". A warning with another code leaves it at
  // "pass" but is still listed below.
  const bool whole = std::none_of(word.warnings.begin(), word.warnings.end(), [](const auto& w) {
    return w.code == "conversion_image_unsupported" || w.code == "conversion_complex_paint";
  });
  quality->set_content(whole ? "pass" : "partial");
  quality->set_visual("unverified");
  quality->set_visual_reason("not_rendered");
  quality->set_mode(request.mode == WordMode::reflow ? "reflow" : "preserve");
  quality->set_raster_pages(word.raster_pages);
  quality->set_editable_characters(clamped(word.editable_characters));
  quality->set_known_characters(clamped(word.known_characters));
  auto* warnings = quality->mutable_warnings();
  for (const ConversionWarning& warning : word.warnings) {
    auto* item = warnings->add_items();
    item->set_code(warning.code);
    item->set_page(warning.page);
    item->set_message(warning.message);
  }
  auto* mappings = quality->mutable_source_mappings();
  // One mapping for each requested entry, in the request's order: page 3 becomes "page-3", and a
  // page listed twice is mapped twice.
  for (std::uint32_t page : request.pages) {
    auto* item = mappings->add_items();
    item->set_source_id("page-" + std::to_string(page));
    item->set_source_page(page);
    item->set_strategy(request.mode == WordMode::reflow ? "reflow_text" : "positioned_text");
  }
  quality->set_rule_version("1");
}

// What stands in the way of the request before any page is read: its reason, or nothing.
std::optional<std::string> refusal_of(const v2::StartConversionRequest& request,
                                      const std::optional<KeptRevision>& revision,
                                      const std::optional<std::string>& missing_style) {
  // The first reason found is the one reported, so the order counts. The missing revision must
  // come first, because the page check below reads its page count.
  const auto& command = request.command();
  if (!revision) return "editor_revision_not_found";
  if (command.expected_revision() != request.context().snapshot().artifact_revision_id())
    return "editor_revision_conflict";
  if (command.format() != "word" ||
      (command.options().mode() != "preserve" && command.options().mode() != "reflow"))
    return "editor_request_invalid";
  if (command.pages().items().empty()) return "editor_request_invalid";
  // Pages count from 1: with a page count of 12, pages 1 to 12 pass, while 0 and 13 are refused.
  for (std::uint32_t page : command.pages().items())
    if (page == 0 || page > revision->page_count) return "editor_page_out_of_range";
  if (missing_style) return *missing_style;
  return std::nullopt;
}

// All that the work uses after start_conversion_work has returned. The ids and page numbers are
// copies, but the store is a plain pointer that is not owned here, so it must outlive the work.
struct Work {
  ConversionStore* conversions;
  std::string session_id;
  std::string conversion_id;
  std::string request_id;
  std::optional<KeptRevision> revision;
  std::optional<std::string> refusal;
  WordConversionRequest request;
  std::string file_name;
  std::function<void(TaskWatchEvent)> send;

  void fail(const std::string& reason, const std::vector<std::uint32_t>& pages) {
    // Filled only if the store runs the callback. If it does not, no record event is sent and the
    // failed status still ends the task.
    std::optional<v2::DtoEditorAgentChatResultWordTask> record;
    conversions->update(session_id, conversion_id, [&](Conversion& c) {
      c.record.set_stage("failed");
      c.record.set_generation("failed");
      c.record.mutable_reason_code()->set_case_2(reason);
      record = c.record;
    });
    if (record) send(record_event(*record));
    v2::ErrorDetail error;
    error.set_reason_code(reason);
    error.set_request_id(request_id);
    for (std::uint32_t page : pages) error.add_affected_page_numbers(page);
    send(status_event(v2::TASK_FAILED, &error));
  }

  // Sends the record as it stands in the store, without writing a stage of its own. If the record
  // is no longer found, the status goes out alone.
  void cancelled() {
    if (auto conversion = conversions->find(session_id, conversion_id))
      send(record_event(conversion->record));
    send(status_event(v2::TASK_CANCELLED));
  }

  void run(const std::atomic<bool>& stop) {
    // This must stay ahead of the conversion: a missing revision is one of the refusals, and the
    // code below dereferences the revision without another check.
    if (refusal) return fail(*refusal, {});
    conversions->update(session_id, conversion_id,
                        [](Conversion& c) { c.record.set_stage("parsing"); });
    send(progress_event("parsing", 0));
    ConversionHooks hooks;
    hooks.cancelled = [&stop] { return stop.load(); };
    // Sends the share of pages done, so 3 of 4 gives 0.75. The last page also moves the stored
    // stage to "writing" before the matching event is sent. Once a stop is asked for, no more
    // progress is told.
    hooks.page_done = [this, &stop](std::size_t done, std::size_t total) {
      if (stop.load()) return;
      send(progress_event("parsing", static_cast<double>(done) / static_cast<double>(total)));
      if (done == total) {
        conversions->update(session_id, conversion_id,
                            [](Conversion& c) { c.record.set_stage("writing"); });
        send(progress_event("writing", 1));
      }
    };
    auto word = convert_to_word(*revision, request, hooks);
    // Checked before the result, so a cancel that arrives during the conversion ends the task as
    // cancelled even if the conversion failed or produced a document.
    if (stop.load()) return cancelled();
    if (!word) return fail(word.error().reason_code, word.error().pages);
    SharedContent file = stored_content(std::move(word->docx));
    std::optional<v2::DtoEditorAgentChatResultWordTask> record;
    // The file, its description and the quality are set in the same callback as the "ready" stage.
    // The copy is taken last, so the event sent below carries all of them.
    conversions->update(session_id, conversion_id, [&](Conversion& c) {
      c.file = file;
      c.record.set_stage("ready");
      c.record.set_generation("generated");
      auto* item = c.record.mutable_files()->add_items();
      item->set_file_id(std::string{kWordFileId});
      item->set_suggested_name(file_name);
      item->set_mime_type(kWordMimeType);
      item->set_size(file->size());
      item->set_sha256(file->sha256());
      for (std::uint32_t page : request.pages) item->mutable_source_pages()->add_items(page);
      item->set_export_status("not_exported");
      fill_quality(c.record, *word, request);
      record = c.record;
    });
    // An empty copy means that the callback did not run and the file was not kept, so the task
    // cannot be told as completed.
    if (!record) return cancelled();
    send(record_event(*record));
    send(status_event(v2::TASK_COMPLETED));
  }
};

}  // namespace

v2::DtoEditorAgentChatResultWordTask queued_conversion(const v2::StartConversionRequest& request,
                                                       const ConversionStores& stores) {
  const auto& context = request.context();
  const auto& command = request.command();
  v2::DtoEditorAgentChatResultWordTask record;
  // Both ids derive from the request's: "r7" gives the task "conversion-r7" and the output set
  // "output-set-conversion-r7".
  const std::string id = "conversion-" + context.request_id();
  record.set_schema_version(1);
  record.set_task_id(id);
  record.set_output_set_id("output-set-" + id);
  record.set_format("word");
  // A mode other than "reflow" is recorded as "preserve", even an unknown one. Such a request is
  // turned down later, by refusal_of.
  record.set_mode(command.options().mode() == "reflow" ? "reflow" : "preserve");
  record.set_artifact_revision_id(context.snapshot().artifact_revision_id());
  SharedContent source = stores.sessions->revision(context.snapshot().session_id(),
                                                   context.snapshot().artifact_revision_id());
  // Without stored content for the revision, zeros keep the field at the 64 characters of a
  // SHA-256 digest in hex.
  record.set_source_sha256(source ? source->sha256() : std::string(64, '0'));
  auto* pages = record.mutable_selected_pages();
  for (std::uint32_t page : command.pages().items()) pages->add_items(page);
  record.set_stage("queued");
  record.set_generation("pending");
  record.set_export_status("not_exported");
  // Calling the accessor makes the empty file list present in the message. The work adds the file
  // to it on success.
  record.mutable_files();
  record.set_expires_in_seconds(kExpiresInSeconds);
  record.mutable_reason_code()->mutable_case_1();
  return record;
}

void start_conversion_work(const ConversionStores& stores,
                           const v2::StartConversionRequest& request,
                           v2::DtoEditorAgentChatResultWordTask record,
                           std::function<void(TaskWatchEvent)> send) {
  const auto& context = request.context();
  const auto& command = request.command();
  const std::string& session_id = context.snapshot().session_id();
  // The values follow the order of Work's fields and must change along with it. The task id is
  // copied here, before the record is moved into the store.
  Work work{stores.conversions.get(),
            session_id,
            record.task_id(),
            context.request_id(),
            stores.sessions->kept(session_id, context.snapshot().artifact_revision_id()),
            std::nullopt,
            {},
            suggested_name(stores.sessions->source(session_id)),
            std::move(send)};
  work.request.pages.assign(command.pages().items().begin(), command.pages().items().end());
  work.request.mode = command.options().mode() == "reflow" ? WordMode::reflow : WordMode::preserve;
  work.request.allow_raster = command.options().allow_raster();
  work.request.require_visual = command.options().require_visual();
  std::optional<std::string> missing_style;
  // A reference style matters only to a reflowed document. In "preserve" mode the style id is not
  // looked up, so an unknown one is no reason to refuse.
  if (command.has_style_id() && work.request.mode == WordMode::reflow) {
    work.request.reference_styles = stores.conversions->style(session_id, command.style_id());
    if (!work.request.reference_styles) missing_style = "conversion_style_not_found";
  }
  // The refusal is only noted here. The work still starts, and run reports it as a failed record
  // and status, so the caller learns of it through the task's events.
  work.refusal = refusal_of(request, work.revision, missing_style);
  // Work is moved into the callback, so every field must be set before this call. The callback is
  // mutable because run is not const.
  stores.conversions->start(
      session_id, std::move(record),
      [work = std::move(work)](const std::atomic<bool>& stop) mutable { work.run(stop); });
}

}  // namespace wendle::standin

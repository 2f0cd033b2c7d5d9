/*
 * Builds the PDFs that agent answers offer as extracts, keeps them and registers the calls that
 * preview, confirm, look up, export and cancel them. `make` checks the pages against the kept
 * revision, assembles the file and puts it in a map; `find` reads that map and falls back to
 * `make`. The two streaming calls turn a request into a `StreamPlan` through `extract_stream` and
 * `whole`, while lookup and export answer with an `extract_record`. When the script sets a byte
 * count, the streaming calls send made-up content and leave the store alone.
 */
#include "standin/engine/pages/agent_extracts.hpp"

#include <algorithm>

#include "standin/engine/assets/tiny_png.hpp"
#include "standin/engine/calls/byte_stream_call.hpp"
#include "standin/engine/pages/page_documents.hpp"
#include "standin/engine/pages/page_thumbnail.hpp"
#include "standin/engine/pages/pdf_pages.hpp"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/script/engine_script.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// Where the filler chunk goes: after the tiny picture's header and data, before its end chunk.
constexpr std::size_t kTinyPngEndChunk = 55;
constexpr std::size_t kChunkFrame = 12;  // length, type, CRC

// CRC-32 as PNG defines it, worked out bit by bit from the low end. A chunk's checksum covers its
// type and data but not its length, so the caller passes just those two.
std::uint32_t png_crc(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // The subtraction turns the low bit into a mask: 1 gives all ones, which applies the
    // polynomial, and 0 gives zero, which leaves the shifted value as it is.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void append_big_endian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// Describes one extract for the lookup and export replies. `extract.pages` must not be empty,
// because the smallest and largest page are read through iterators; `make` refuses an empty list,
// so a stored extract meets this.
v2::DtoEditorAgentExtract extract_record(const AgentExtract& extract, const std::string& output_id,
                                         const v2::SnapshotRef& snapshot,
                                         const std::string& request_id,
                                         const std::string& export_status) {
  v2::DtoEditorAgentExtract record;
  record.set_request_id(request_id);
  record.set_output_id(output_id);
  record.set_artifact_revision_id(extract.revision_id);
  // The pages are in output order, which need not be sorted, so the bounds are searched for: pages
  // 7, 2, 9 give start 2, end 9 and a page count of 3.
  record.set_start_page(*std::min_element(extract.pages.begin(), extract.pages.end()));
  record.set_end_page(*std::max_element(extract.pages.begin(), extract.pages.end()));
  record.set_page_count(static_cast<std::uint32_t>(extract.pages.size()));
  record.set_file_size(extract.pdf->size());
  record.set_sha256(extract.pdf->sha256());
  for (std::uint32_t page : extract.pages) record.mutable_selected_pages()->add_items(page);
  record.mutable_excluded_ranges();
  for (std::size_t i = 0; i < extract.pages.size(); ++i) {
    auto* source = record.mutable_page_sources()->add_items();
    source->set_output_page(static_cast<std::uint32_t>(i + 1));
    source->set_source_page(extract.pages[i]);
    source->set_document_id("document-of-" + snapshot.session_id());
    source->set_artifact_revision_id(extract.revision_id);
  }
  record.set_verification_status("pass");
  record.set_candidate_status("ready");
  record.set_export_status(export_status);
  record.set_expires_in_seconds(600);
  record.set_schema_version(2);
  return record;
}

template <class Request>
StreamMethod extract_stream(
    std::string_view path,
    std::function<std::expected<StreamPlan, grpc::Status>(const Request&, const CallScript&)>
        plan) {
  // `path` is kept as a view, so its characters must outlive the method. `plan` belongs to the
  // method, and each call's planner takes a copy because the method can be called again.
  return StreamMethod{[path, plan = std::move(plan)](CallEnvironment environment, std::string peer,
                                                     RecordCall record) {
    auto planner = [plan](const grpc::ByteBuffer& bytes,
                          const CallScript& script) -> std::expected<StreamPlan, grpc::Status> {
      Request request;
      if (!detail::parse_message(bytes, request)) {
        return std::unexpected(
            grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "the request does not parse"));
      }
      return plan(request, script);
    };
    return new_byte_stream_call(environment, path, ChunkKind::resource, std::move(planner),
                                std::move(peer), std::move(record));
  }};
}

StreamPlan whole(SharedContent content, const v2::SnapshotRef& snapshot, std::string mime_type) {
  StreamPlan plan;
  // The size has to be read first, since the next line moves `content` away.
  plan.end = content->size();
  plan.content = std::move(content);
  plan.snapshot = snapshot;
  plan.mime_type = std::move(mime_type);
  return plan;
}

}  // namespace

// Splits the tiny picture at its end chunk and puts one filler chunk between the halves. The file
// then has 55 bytes of head, 12 of chunk frame, the filler and 12 of end chunk, so a size of 100
// needs 21 filler bytes.
std::string preview_png(std::uint64_t size) {
  const std::string tiny = tiny_png_bytes();
  std::string png = tiny.substr(0, kTinyPngEndChunk);
  const std::uint64_t smallest = tiny.size() + kChunkFrame;
  // The comparison keeps the unsigned subtraction from wrapping for small sizes; those get an
  // empty filler chunk and are cut to length at the end.
  const std::uint64_t filler = size > smallest ? size - smallest : 0;
  append_big_endian(png, static_cast<std::uint32_t>(filler));
  std::string chunk = "prVw";
  chunk.append(filler, 'w');
  png += chunk;
  append_big_endian(png, png_crc(chunk));
  png += tiny.substr(kTinyPngEndChunk);
  png.resize(std::min<std::uint64_t>(png.size(), size));
  return png;
}

// The file is assembled before the mutex is taken, so the lock covers the map write alone. A
// refusal returns before that write and leaves an earlier extract of the same id in place.
std::expected<AgentExtract, DetailedRefusal> AgentExtractStore::make(
    const v2::SnapshotRef& snapshot, const std::string& output_id,
    std::vector<std::uint32_t> pages) {
  auto revision = sessions_->kept(snapshot.session_id(), snapshot.artifact_revision_id());
  if (!revision) {
    return std::unexpected(detailed_refusal(grpc::StatusCode::NOT_FOUND, "no such revision",
                                            "editor_revision_not_found"));
  }
  std::vector<PagePick> picks;
  for (std::uint32_t page : pages) {
    if (page == 0 || page > revision->page_count) {
      return std::unexpected(detailed_refusal(grpc::StatusCode::OUT_OF_RANGE,
                                              "a page is not in the document",
                                              "editor_page_out_of_range"));
    }
    // The first 0 is the index into `documents`, whose one entry is the revision, and the page
    // becomes 0-based: page 3 is picked as 2.
    picks.push_back(PagePick{0, page - 1, 0, false});
  }
  if (picks.empty()) {
    return std::unexpected(detailed_refusal(grpc::StatusCode::INVALID_ARGUMENT,
                                            "an extract holds at least one page",
                                            "editor_request_invalid"));
  }
  const SharedContent documents[] = {revision->content};
  auto assembled = assemble_document(documents, picks, {});
  if (!assembled) return std::unexpected(assembled.error());
  AgentExtract extract{snapshot.artifact_revision_id(), std::move(pages), assembled->content};
  std::lock_guard lock(mutex_);
  extracts_[{snapshot.session_id(), output_id}] = extract;
  return extract;
}

// The key holds no revision, so a stored extract is returned whichever revision of the session the
// snapshot names; the revision matters when `make` has to run. An extract made by that fallback is
// stored too, and the next call with the same id finds it.
std::expected<AgentExtract, DetailedRefusal> AgentExtractStore::find(
    const v2::SnapshotRef& snapshot, const std::string& output_id) {
  {
    // The block releases the lock before `make` runs, which locks the same non-recursive mutex and
    // would otherwise deadlock.
    std::lock_guard lock(mutex_);
    auto found = extracts_.find({snapshot.session_id(), output_id});
    if (found != extracts_.end()) return found->second;
  }
  return make(snapshot, output_id, {1});
}

void AgentExtractStore::realise(const v2::SnapshotRef& snapshot,
                                v2::DtoEditorAgentChatResult2& answer) {
  std::vector<std::uint32_t> pages(answer.selected_pages().items().begin(),
                                   answer.selected_pages().items().end());
  auto extract = make(snapshot, answer.output_id(), std::move(pages));
  // A refusal is dropped here, and the answer keeps the count, size and digest it came with.
  if (!extract) return;
  answer.set_page_count(static_cast<std::uint32_t>(extract->pages.size()));
  answer.set_file_size(extract->pdf->size());
  answer.set_sha256(extract->pdf->sha256());
}

void add_agent_extract_methods(MethodTable& table, std::shared_ptr<AgentExtractStore> extracts) {
  using Service = services::AgentService;
  // The script's resourceBytes makes the page a PNG of that size, or the confirmed file that many
  // generated bytes, as a faulty engine might send.
  table.emplace(
      std::string{kPreviewExtractPath},
      extract_stream<v2::AgentExtractPreviewRequest>(
          kPreviewExtractPath,
          [extracts](const v2::AgentExtractPreviewRequest& request,
                     const CallScript& script) -> std::expected<StreamPlan, grpc::Status> {
            if (script.resource_bytes) {
              return whole(stored_content(preview_png(*script.resource_bytes)), request.snapshot(),
                           "image/png");
            }
            auto extract = extracts->find(request.snapshot(), request.output_id());
            if (!extract) return std::unexpected(status_of(extract.error()));
            const std::uint32_t page = request.page_number();
            // `page_number` is a place within the extract, not a page of the revision: with pages
            // 7 and 4, number 2 draws revision page 4 and number 7 is refused.
            if (page == 0 || page > extract->pages.size()) {
              return std::unexpected(refusal(grpc::StatusCode::OUT_OF_RANGE,
                                             "the extract has no such page",
                                             "editor_page_out_of_range", {}, "page_number"));
            }
            auto png = page_picture_png(all_bytes(*extract->pdf), page - 1, kExtractPreviewSide);
            if (!png) {
              return std::unexpected(refusal(grpc::StatusCode::FAILED_PRECONDITION,
                                             "the page cannot be drawn",
                                             "editor_document_unreadable"));
            }
            return whole(stored_content(std::move(*png)), request.snapshot(), "image/png");
          }));
  table.emplace(
      std::string{kConfirmExtractPath},
      extract_stream<v2::AgentExtractConfirmRequest>(
          kConfirmExtractPath,
          [extracts](const v2::AgentExtractConfirmRequest& request,
                     const CallScript& script) -> std::expected<StreamPlan, grpc::Status> {
            if (script.resource_bytes) {
              return whole(generated_content(*script.resource_bytes), request.context().snapshot(),
                           "application/pdf");
            }
            auto extract = extracts->find(request.context().snapshot(), request.output_id());
            if (!extract) return std::unexpected(status_of(extract.error()));
            return whole(extract->pdf, request.context().snapshot(), "application/pdf");
          }));
  table.emplace(path_of<Service>("GetExtract"),
                typed_method<v2::AgentItemRequest, v2::EditorAgentCandidateChoice>(
                    [extracts](const v2::AgentItemRequest& request, auto& reply) {
                      // The item id serves as the output id. An unknown one is not refused but
                      // gets the page 1 extract, so a refusal here comes from making it, for
                      // example when the revision is missing.
                      auto extract = extracts->find(request.snapshot(), request.item_id());
                      if (!extract) return status_of(extract.error());
                      *reply.mutable_case_1() = extract_record(
                          *extract, request.item_id(), request.snapshot(), "", "not_exported");
                      return grpc::Status::OK;
                    }));
  table.emplace(path_of<Service>("RecordExtractExport"),
                typed_method<v2::AgentExtractExportRequest, v2::EditorAgentCandidateChoice>(
                    [extracts](const v2::AgentExtractExportRequest& request, auto& reply) {
                      const auto& file = request.file();
                      // Checked before `find`, which may create an extract, so an unknown status
                      // has no side effect.
                      if (request.status() != "succeeded" && request.status() != "failed") {
                        return refusal(grpc::StatusCode::INVALID_ARGUMENT,
                                       "the export status is unknown", "editor_request_invalid",
                                       file.context().request_id(), "status");
                      }
                      auto extract = extracts->find(file.context().snapshot(), file.output_id());
                      if (!extract) return status_of(extract.error());
                      *reply.mutable_case_1() =
                          extract_record(*extract, file.output_id(), file.context().snapshot(),
                                         file.context().request_id(), request.status());
                      return grpc::Status::OK;
                    }));
  // Confirms without looking at the request or the store, so an extract can still be fetched
  // afterwards.
  table.emplace(path_of<Service>("CancelExtract"),
                typed_method<v2::AgentItemOperationRequest, v2::AgentCancelled>(
                    [](const v2::AgentItemOperationRequest&, auto& reply) {
                      reply.set_cancelled(true);
                      return grpc::Status::OK;
                    }));
}

}  // namespace wendle::standin

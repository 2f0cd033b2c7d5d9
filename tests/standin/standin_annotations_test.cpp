// The stand-in engine's annotation list, stamp library and source-image extraction, reached
// through the shell's own routes: what the engine answers, what it keeps between calls, that a
// stamp save whose reply was lost is carried out once, and the PNG it leaves in the image folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <set>

#include "base/base64.hpp"
#include "base/sha256.hpp"
#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/session_routes.hpp"
#include "tests/editor/test_pdf.hpp"

namespace wendle::editor::router::standin_annotations_test {
namespace {

using wendle::editor::router::route_steps::open_session_route;
using wendle::editor::router::route_steps::session_route;

using namespace std::chrono_literals;
using nlohmann::json;
using route_answer_text::text_of;
using sidecar::test_support::ConnectedSidecarTest;

// These full gRPC method paths serve as keys: calls_of counts the engine's calls under them, and
// kManageStamps is also the member name in the script that the lost-reply test passes to open().
constexpr std::string_view kManageStamps = "/kelvor.sidecar.v2.AnnotationService/ManageStamps";
constexpr std::string_view kGetOperation = "/kelvor.sidecar.v2.TaskService/GetOperation";

// Each test calls open() before anything else, because the helpers below go through client_ and
// the session it opens. The helpers return refusals as values instead of asserting, so a test can
// compare a refusal as easily as an answer.
class StandInAnnotations : public ConnectedSidecarTest {
 protected:
  // Starts the engine with `methods` scripted and opens session-1 on a one-page document.
  void open(const std::string& methods = {}) {
    // The argument is the text of script members, such as a quoted method path followed by its
    // array of entries. The empty default scripts nothing.
    connect(methods);
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the engine is asked to open it. Binary mode keeps the PDF's byte offsets as
    // they were built.
    std::ofstream(dir_.path() / "doc.pdf", std::ios::binary) << test_pdf::make_test_pdf(1);
    const auto opened = open_session_route(*client_, dir_.path() / "doc.pdf");
    // ASSERT_TRUE returns from the enclosing function without a value, which is why this helper
    // has to return void.
    ASSERT_TRUE(opened) << opened.error().code;
  }

  // The session id is fixed, so this works only for the first session, the one open() makes.
  // Leaving out the body sends none at all, which differs from sending an empty JSON object.
  RouteAnswer route(std::string_view verb, std::string_view rest,
                    std::optional<std::string> body = std::nullopt) {
    return session_route(*client_, "session-1", verb, rest, body);
  }

  // Previews `operations` as one text preview batch and commits it; the new revision, or the
  // refusal's text.
  std::string edit(json operations) {
    // A preview changes no revision by itself. It hands back a previewId, and the commit names
    // that id instead of repeating the operations.
    const auto preview =
        route("POST", "text/preview", json{{"operations", std::move(operations)}}.dump());
    // Returning the refusal's text in place of a revision makes a later comparison with
    // "revision-1-2" fail with the reason in its message.
    if (!preview) return text_of(preview);
    const json made = json::parse(text_of(preview));
    const auto committed =
        route("POST", "text/commit", json{{"previewId", made["previewId"]}}.dump());
    if (!committed) return text_of(committed);
    // A commit answer without the member gives an empty string here instead of throwing, and that
    // again matches no expected revision.
    return json::parse(text_of(committed)).value("artifactRevisionId", "");
  }

  // The library as a stamps route answers it; null for a refusal.
  json stamps(json command) {
    // The stamp tests commit no edit, so the session stays on its first revision and this constant
    // holds for every command they send. The command is taken by value, so the caller's object is
    // not changed.
    command["expectedRevision"] = "revision-1-1";
    const auto answer = route("POST", "stamps", command.dump());
    return answer ? json::parse(text_of(answer)) : json();
  }

  // The first part of a refusal's text: the reason code the engine gave.
  std::string refusal_of(json command) {
    // The revision is a valid one, so the refusal that comes back is about the command itself.
    command["expectedRevision"] = "revision-1-1";
    const auto answer = route("POST", "stamps", command.dump());
    // This text equals no reason code, so a command that should be refused but is answered fails
    // the caller's comparison.
    if (answer) return "(answered)";
    // Cuts the detail off at the first colon: "editor_page_out_of_range:field=page" would become
    // "editor_page_out_of_range". Without a colon find gives npos, and substr then keeps the whole
    // code.
    return answer.error().code.substr(0, answer.error().code.find(':'));
  }
};

TEST_F(StandInAnnotations, TheListIsEmptyOnTheSnapshotsRevisionAndAPagePastTheEndIsRefused) {
  open();
  // Leaving the page out lists the whole document, and page 0 is its only page, so both bodies
  // must give the same answer.
  for (const char* body : {"{}", R"({"page":0})"}) {
    const auto listed = route("POST", "annotations", body);
    ASSERT_TRUE(listed) << listed.error().code;
    // The whole object is compared, so an added or missing member fails as well as a wrong value.
    EXPECT_EQ(json::parse(text_of(listed)), (json{{"glyphs", json::array()},
                                                  {"schemaVersion", "annotation/4"},
                                                  {"artifactRevisionId", "revision-1-1"},
                                                  {"items", json::array()}}));
  }
  // Pages count from 0, so on a one-page document 1 is the first index past the end.
  EXPECT_EQ(text_of(route("POST", "annotations", R"({"page":1})")),
            "error editor_page_out_of_range:field=page");
  // GetOperation is the lookup that follows a lost reply, as the lost-reply test shows. Plain
  // answers and refusals must not cause one.
  EXPECT_EQ(calls_of(kGetOperation), 0u);
}

// A refusal becomes a JSON string holding its text, so the dump printed by a failed size check
// shows why there was no list.
json annotation_list(const RouteAnswer& answer) {
  return answer ? json::parse(text_of(answer))["items"] : json("error " + text_of(answer));
}

TEST_F(StandInAnnotations, AnnotationsAndStampsAreWrittenIntoTheDocumentWithAppearances) {
  open();
  // Both operations expect the same revision because they travel in one batch. The revision moves
  // at the commit, not between the operations.
  const json created = json::array({{{"operation", "edit_annotation"},
                                     {"expectedRevision", "revision-1-1"},
                                     {"page", 0},
                                     {"annotation",
                                      {{"action", "create"},
                                       {"client_id", "annotation-draft-1"},
                                       {"subtype", "Square"},
                                       {"rect", {20, 30, 120, 80}},
                                       {"contents", "检查这里"},
                                       {"color", {1, 0, 0}}}}},
                                    {{"operation", "edit_annotation"},
                                     {"expectedRevision", "revision-1-1"},
                                     {"page", 0},
                                     {"annotation",
                                      {{"action", "create"},
                                       {"client_id", "annotation-draft-2"},
                                       {"subtype", "Stamp"},
                                       {"rect", {40, 150, 160, 200}},
                                       {"stamp_text", "已批准"},
                                       {"stamp_shape", "rounded"},
                                       {"stamp_template_id", "stamp-1"},
                                       {"stamp_template_version", "1"},
                                       {"contents", ""},
                                       {"schema", "annotation/2"}}}}});
  const std::string revision = edit(created);
  // Two operations in one commit advance the revision by one step, from revision-1-1 to
  // revision-1-2.
  ASSERT_EQ(revision, "revision-1-2");

  json items = annotation_list(route("POST", "annotations", R"({"page":0})"));
  ASSERT_EQ(items.size(), 2u) << items.dump();
  // The client_id sent with the create comes back as the annotationId, so later updates and
  // deletes can name the annotation by it. The list keeps the order of creation.
  EXPECT_EQ(items[0]["annotationId"], "annotation-draft-1");
  EXPECT_EQ(items[0]["subtype"], "Square");
  EXPECT_EQ(items[0]["contents"], "检查这里");
  // The list answers in the coordinates of the request, measured from the top of the page. Only
  // the file holds the flipped ones.
  EXPECT_EQ(items[0]["rect"], (json{20, 30, 120, 80}));
  EXPECT_EQ(items[1]["stampText"], "已批准");
  // The request sent no kind; the engine reports "text" for a stamp that was created with
  // stamp_text.
  EXPECT_EQ(items[1]["stampKind"], "text");
  EXPECT_EQ(items[1]["stampTemplateId"], "stamp-1");

  // The file holds them with their appearances, in PDF space (the page is 300 high).
  const auto bytes = route("GET", "pdf");
  ASSERT_TRUE(bytes);
  const auto& pdf_bytes = std::get<ByteReply>(*bytes);
  QPDF pdf;
  // QPDF reads from this buffer without taking it over, so the reply in `bytes` has to outlive
  // `pdf`. Declaring it first gives that order of destruction.
  pdf.processMemoryFile("annotated", reinterpret_cast<const char*>(pdf_bytes.data()),
                        pdf_bytes.size());
  auto annots =
      QPDFPageDocumentHelper(pdf).getAllPages().front().getObjectHandle().getKey("/Annots");
  ASSERT_EQ(annots.getArrayNItems(), 2);
  // The y values are flipped and swap places: the rect's bottom edge 80 becomes 300 - 80 = 220 and
  // its top edge 30 becomes 300 - 30 = 270, while x stays at 20 and 120.
  EXPECT_EQ(annots.getArrayItem(0).getKey("/Rect").unparse(), "[ 20 220 120 270 ]");
  EXPECT_TRUE(annots.getArrayItem(1).getKey("/AP").getKey("/N").isStream());

  // The annotation view hides all of them, or the named ones.
  const auto hidden =
      route("POST", "annotations/view", json{{"expectedRevision", revision}}.dump());
  // This body names no annotation, which is the case that hides all of them. The answer is a PDF,
  // not JSON.
  ASSERT_TRUE(hidden) << text_of(hidden);
  const auto& hidden_bytes = std::get<ByteReply>(*hidden);
  QPDF shown;
  shown.processMemoryFile("hidden", reinterpret_cast<const char*>(hidden_bytes.data()),
                          hidden_bytes.size());
  auto left =
      QPDFPageDocumentHelper(shown).getAllPages().front().getObjectHandle().getKey("/Annots");
  // The view may drop /Annots altogether or leave an empty array. Both count as nothing shown, and
  // the array is asked for its size only if it is one.
  EXPECT_EQ(left.isArray() ? left.getArrayNItems() : 0, 0);

  // Updated, then deleted.
  const std::string updated = edit(json::array(
      {{{"operation", "edit_annotation"},
        {"expectedRevision", revision},
        {"page", 0},
        {"annotation",
         {{"action", "update"}, {"annotation_id", "annotation-draft-1"}, {"contents", "已改"}}}}}));
  items = annotation_list(route("POST", "annotations", "{}"));
  EXPECT_EQ(items[0]["contents"], "已改");
  EXPECT_EQ(items[0]["rect"], (json{20, 30, 120, 80}));
  // The delete expects the revision that the update produced, since the earlier one is no longer
  // current. Its own result is not compared; the list read next shows the effect.
  edit(json::array(
      {{{"operation", "edit_annotation"},
        {"expectedRevision", updated},
        {"page", 0},
        {"annotation", {{"action", "delete"}, {"annotation_id", "annotation-draft-2"}}}}}));
  items = annotation_list(route("POST", "annotations", "{}"));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["annotationId"], "annotation-draft-1");
}

// The appearance content of each annotation on page 1 of the document as it stands, by id.
std::map<std::string, std::string> appearances_of(const RouteAnswer& answer) {
  // A refused read gives an empty map, which the callers notice as missing pictures.
  std::map<std::string, std::string> out;
  if (!answer) return out;
  const auto& bytes = std::get<ByteReply>(*answer);
  QPDF pdf;
  pdf.processMemoryFile("noted", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto annots =
      QPDFPageDocumentHelper(pdf).getAllPages().front().getObjectHandle().getKey("/Annots");
  for (int i = 0; i < annots.getArrayNItems(); ++i) {
    auto annotation = annots.getArrayItem(i);
    // Decoding all filters makes callers compare the drawing operators themselves, whatever
    // compression the stream was stored with.
    auto data = annotation.getKey("/AP").getKey("/N").getStreamData(qpdf_dl_all);
    // The key is the annotation's /NM entry, where the engine writes the client_id, so callers
    // look pictures up by the id they created.
    out[annotation.getKey("/NM").getUTF8Value()] =
        std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
  }
  return out;
}

TEST_F(StandInAnnotations, ANoteIsDrawnWithTheIconItWasGivenAndKeepsItWhenItsTextChanges) {
  open();
  // Each icon name serves as client_id too, so one comparison of icon with annotationId checks all
  // the items. Rect and contents are the same for all, so a difference between two pictures can
  // only come from the icon.
  json notes = json::array();
  for (const char* icon :
       {"Note", "Comment", "Help", "Key", "Paragraph", "NewParagraph", "Insert"}) {
    notes.push_back({{"operation", "edit_annotation"},
                     {"expectedRevision", "revision-1-1"},
                     {"page", 0},
                     {"annotation",
                      {{"action", "create"},
                       {"client_id", icon},
                       {"icon", icon},
                       {"subtype", "Text"},
                       {"rect", {20, 30, 44, 54}},
                       {"contents", "看这里"}}}});
  }
  const std::string revision = edit(notes);
  ASSERT_EQ(revision, "revision-1-2");
  json items = annotation_list(route("POST", "annotations", "{}"));
  ASSERT_EQ(items.size(), 7u) << items.dump();
  for (const auto& item : items) EXPECT_EQ(item["icon"], item["annotationId"]);
  std::map<std::string, std::string> drawn = appearances_of(route("GET", "pdf"));
  // A set drops equal contents, so two icons drawn alike would leave fewer than seven entries.
  std::set<std::string> pictures;
  for (const auto& [id, content] : drawn) pictures.insert(content);
  EXPECT_EQ(pictures.size(), 7u) << "each icon has a picture of its own";

  // The update leaves the icon out. The engine has to carry it over and draw the same picture
  // again, not fall back to another icon.
  edit(json::array(
      {{{"operation", "edit_annotation"},
        {"expectedRevision", revision},
        {"page", 0},
        {"annotation", {{"action", "update"}, {"annotation_id", "Help"}, {"contents", "已改"}}}}}));
  items = annotation_list(route("POST", "annotations", "{}"));
  ASSERT_EQ(items.size(), 7u);
  // Help was created third and an update does not move it, so it is still at index 2.
  EXPECT_EQ(items[2]["contents"], "已改");
  EXPECT_EQ(items[2]["icon"], "Help");
  // The content is compared byte for byte with the one read before the update; the changed text
  // must not show in the note's picture.
  EXPECT_EQ(appearances_of(route("GET", "pdf"))["Help"], drawn["Help"]);
}

TEST_F(StandInAnnotations, ImagesAndIconsAreDrawnOntoThePage) {
  open();
  // The engine takes the image from this folder, so the folder and the file must be there before
  // the edit is previewed.
  std::filesystem::create_directories(dir_.path() / "images");
  // A 2 x 1 RGBA PNG: a red and a half-transparent blue pixel.
  const auto decoded = base::base64_decode(
      "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAYAAAD0In+"
      "KAAAADklEQVR4nGP4z8AAQg0AD3oDfnfpf5cAAAAASUVORK5CYII=");
  ASSERT_TRUE(decoded);
  const std::string png(decoded->begin(), decoded->end());
  // The digest of the PNG's bytes gives both the file name and, behind "image-local-", the asset
  // id. The engine can find the file only if the two agree.
  const std::string digest = base::sha256_hex(png);
  std::ofstream(dir_.path() / "images" / (digest + ".png"), std::ios::binary) << png;
  // One batch draws both kinds. The two boxes lie side by side, with x from 10 to 110 and from 120
  // to 168, and the stacking order puts the image first.
  const std::string revision = edit(json::array({{{"operation", "insert_image"},
                                                  {"page", 0},
                                                  {"bbox", {10, 10, 110, 60}},
                                                  {"assetId", "image-local-" + digest},
                                                  {"rotation", 0},
                                                  {"stackingOrder", 0}},
                                                 {{"operation", "insert_icon"},
                                                  {"page", 0},
                                                  {"bbox", {120, 10, 168, 58}},
                                                  {"iconName", "mdi:star"},
                                                  {"color", {0.9, 0.6, 0, 1}},
                                                  {"stackingOrder", 1}}}));
  ASSERT_EQ(revision, "revision-1-2");
  const auto bytes = route("GET", "pdf");
  ASSERT_TRUE(bytes);
  const auto& pdf_bytes = std::get<ByteReply>(*bytes);
  QPDF pdf;
  pdf.processMemoryFile("drawn", reinterpret_cast<const char*>(pdf_bytes.data()), pdf_bytes.size());
  auto page = QPDFPageDocumentHelper(pdf).getAllPages().front();
  auto images = page.getObjectHandle().getKey("/Resources").getKey("/XObject");
  ASSERT_TRUE(images.isDictionary());
  auto image = images.getKey("/KvIm1");
  // The width of 2 shows that the PNG's own pixels were embedded, not a picture scaled to the
  // 100-wide box.
  EXPECT_EQ(image.getDict().getKey("/Width").getIntValue(), 2);
  EXPECT_TRUE(image.getDict().getKey("/SMask").isStream()) << "the alpha is its soft mask";
  Pl_Buffer content("content");
  // A page's content may be spread over several streams. pipeContents joins them, so the searches
  // below see what both operations drew.
  page.pipeContents(&content);
  // Pl_Buffer hands out its data only once it is finished, so this has to come before the buffer
  // is fetched.
  content.finish();
  auto buffer = content.getBufferSharedPointer();
  const std::string drawn(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  EXPECT_NE(drawn.find("/KvIm1 Do"), std::string::npos) << drawn;
  // The rg operator takes three components, so the fourth value of the requested colour, 1, is not
  // among them. The numbers are written with four decimals.
  EXPECT_NE(drawn.find("0.9000 0.6000 0.0000 rg"), std::string::npos) << "the icon's colour";

  // An image the library does not hold is refused, naming the operation.
  const auto refused = route("POST", "text/preview",
                             json{{"operations",
                                   {{{"operation", "insert_image"},
                                     {"page", 0},
                                     {"bbox", {10, 10, 110, 60}},
                                     {"assetId", "image-local-" + std::string(64, 'a')},
                                     {"rotation", 0},
                                     {"stackingOrder", 0}}}}}
                                 .dump());
  EXPECT_TRUE(text_of(refused).starts_with("error editor_request_invalid")) << text_of(refused);
}

TEST_F(StandInAnnotations, StampsAreSavedUsedRemovedAndCheckedAgainstTheirVersions) {
  open();
  // A new library answers with empty arrays, not with missing members or a refusal.
  EXPECT_EQ(stamps({{"action", "list"}}), (json{{"schemaVersion", "stamp_templates/1"},
                                                {"items", json::array()},
                                                {"recent", json::array()}}));

  const json style = {{"stamp_text", "APPROVED"}, {"stamp_shape", "rounded"}};
  json saved = stamps({{"action", "save"}, {"name", "Approved"}, {"style", style}});
  ASSERT_EQ(saved["items"].size(), 1u) << saved.dump();
  // Ids are numbered from stamp-1, and the version is a string, also when it is sent back as
  // expectedVersion.
  EXPECT_EQ(saved["items"][0], (json{{"id", "stamp-1"},
                                     {"version", "1"},
                                     {"name", "Approved"},
                                     {"builtin", false},
                                     {"style", style}}));
  // This second template becomes stamp-2, which the recent and remove steps below rely on. It is
  // saved without a style.
  stamps({{"action", "save"}, {"name", "Draft"}});

  // A save over a template needs its current version and moves it on.
  saved = stamps({{"action", "save"},
                  {"name", "Approved 2"},
                  {"templateId", "stamp-1"},
                  {"expectedVersion", "1"}});
  EXPECT_EQ(saved["items"][0]["version"], "2");
  EXPECT_EQ(saved["items"][0]["name"], "Approved 2");

  // The most recently used template comes first: after stamp-2 and then stamp-1 the list is
  // stamp-1, stamp-2.
  EXPECT_EQ(stamps({{"action", "recent"}, {"templateId", "stamp-2"}})["recent"], (json{"stamp-2"}));
  EXPECT_EQ(stamps({{"action", "recent"}, {"templateId", "stamp-1"}})["recent"],
            (json{"stamp-1", "stamp-2"}));

  // No expectedVersion is sent, and the remove is carried out all the same; the version is
  // compared only if it is given. The template leaves the recent list too, so that list names no
  // template that is gone.
  const json removed = stamps({{"action", "remove"}, {"templateId", "stamp-2"}});
  EXPECT_EQ(removed["items"].size(), 1u);
  EXPECT_EQ(removed["recent"], (json{"stamp-1"}));

  struct Refused {
    json command;
    std::string reason;
  };
  // The table depends on the steps above. The first three commands lack a needed member or have an
  // empty name. Then stamp-2 has just been removed and stamp-9 was never saved. The last two
  // expect version 1 of stamp-1, which is at version 2 by now.
  const Refused refused[] = {
      {{{"action", "save"}}, "editor_request_invalid"},
      {{{"action", "save"}, {"name", ""}}, "editor_request_invalid"},
      {{{"action", "remove"}}, "editor_request_invalid"},
      {{{"action", "remove"}, {"templateId", "stamp-2"}}, "editor_resource_not_found"},
      {{{"action", "recent"}, {"templateId", "stamp-9"}}, "editor_resource_not_found"},
      {{{"action", "remove"}, {"templateId", "stamp-1"}, {"expectedVersion", "1"}},
       "editor_revision_conflict"},
      {{{"action", "save"}, {"name", "x"}, {"templateId", "stamp-1"}, {"expectedVersion", "1"}},
       "editor_revision_conflict"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.command.dump());
    EXPECT_EQ(refusal_of(c.command), c.reason);
  }
  // None of the refusals changed the library.
  EXPECT_EQ(stamps({{"action", "list"}})["items"][0]["version"], "2");
}

// The engine saves, loses the reply, and answers the re-sent request from its receipt.
TEST_F(StandInAnnotations, ASaveWhoseReplyWasLostIsKeptOnce) {
  // The script's entry covers one call: the engine carries out the first ManageStamps but the
  // shell sees "unavailable" instead of the reply. Later calls are answered normally.
  open("\"" + std::string(kManageStamps) + R"(": [{"calls": 1, "loseReply": "unavailable"}])");
  const json saved = stamps({{"action", "save"}, {"name", "Approved"}});
  // Carrying out the re-sent save a second time would leave two templates here.
  ASSERT_EQ(saved["items"].size(), 1u) << saved.dump();
  // Two calls are the lost one and the re-sent one, with a single GetOperation lookup for them.
  // The counts are read before the list below, which is itself a ManageStamps call and would make
  // them three.
  EXPECT_EQ(calls_of(kManageStamps), 2u);
  EXPECT_EQ(calls_of(kGetOperation), 1u);
  EXPECT_EQ(stamps({{"action", "list"}})["items"].size(), 1u);
}

TEST_F(StandInAnnotations, AnExtractedImageIsAPngNamedByItsDigestInTheImageFolder) {
  open();
  // The shell makes the folder before it starts the engine; without it nothing can be kept.
  EXPECT_EQ(text_of(route("GET", "images/element-1/asset")), "error editor_asset_not_found");
  // The same request that was refused a moment ago now succeeds, so the engine looks for the
  // folder on each request and does not remember that it was missing.
  std::filesystem::create_directories(dir_.path() / "images");
  const auto made = route("GET", "images/element-1/asset");
  ASSERT_TRUE(made) << made.error().code;
  const json info = json::parse(text_of(made));
  EXPECT_EQ(info["width"], 1);
  EXPECT_EQ(info["height"], 1);
  const std::string asset_id = info["assetId"];
  // Asserting the prefix first also guards the substr below, which throws if the text is shorter
  // than 12 characters.
  ASSERT_TRUE(asset_id.starts_with("image-local-")) << asset_id;
  // "image-local-" is 12 characters long, so the digest is what follows.
  const std::string digest = asset_id.substr(12);

  std::ifstream file(dir_.path() / "images" / (digest + ".png"), std::ios::binary);
  // The braces matter: with parentheses this line would declare a function instead of reading the
  // file.
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The eight bytes of the PNG signature. The hex escape \x89 ends before the P because P is not a
  // hex digit. A file that could not be opened reads as empty and fails here with size 0.
  ASSERT_TRUE(bytes.starts_with("\x89PNG\r\n\x1a\n")) << bytes.size();
  EXPECT_EQ(base::sha256_hex(bytes), digest);

  // Extracting again leaves the one file, and no temporary one beside it.
  ASSERT_TRUE(route("GET", "images/element-2/asset"));
  // Every directory entry is counted, whatever its name, so a leftover temporary file would make
  // it 2. The second element yields the same picture, so its digest names the file that is already
  // there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path() / "images"),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_EQ(calls_of(kGetOperation), 0u);
}

}  // namespace
}  // namespace wendle::editor::router::standin_annotations_test

// The stand-in engine's layers on a real PDF with optional content, reached through the shell's
// own routes: the groups and members it reads, a view change that only the layer view's bytes
// show, and structural changes (the default states, a name, a new layer, a layer deleted with its
// content) that a commit makes the document's own, read back with qpdf.
#include <gtest/gtest.h>

#include <fstream>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "editor/router/route_sidecar_request.hpp"
#include "tests/editor/connected_sidecar_fixture.hpp"
#include "tests/editor/route_answer_text.hpp"
#include "tests/editor/session_routes.hpp"
#include "tests/editor/test_pdf.hpp"

namespace wendle::editor::router::standin_layers_test {
namespace {

using wendle::editor::router::route_steps::open_session_route;
using wendle::editor::router::route_steps::session_route;

using nlohmann::json;
using route_answer_text::text_of;
using sidecar::test_support::ConnectedSidecarTest;

// What a reader finds in a document's layers: each group's name and default state, in order,
// and the content of its first page.
struct ReadLayers {
  std::vector<std::pair<std::string, bool>> groups;
  std::string first_page;
};

// Builds each group's default state from the /OFF list alone, so a group missing from that list
// counts as shown. With Notes in /OFF the result is {Base, true}, {Notes, false}, in the order of
// /OCGs.
ReadLayers read_layers(const std::string& bytes) {
  QPDF pdf;
  pdf.processMemoryFile("layers", bytes.data(), bytes.size());
  ReadLayers read;
  auto properties = pdf.getRoot().getKey("/OCProperties");
  auto off = properties.getKey("/D").getKey("/OFF");
  for (auto& group : properties.getKey("/OCGs").getArrayAsVector()) {
    bool shown = true;
    // Groups are matched as objects, not by name, so a rename does not disturb the result. One
    // match turns shown false, and the && keeps it false for the rest of the list.
    for (auto& hidden : off.getArrayAsVector()) shown = shown && !hidden.isSameObjectAs(group);
    read.groups.emplace_back(group.getKey("/Name").getUTF8Value(), shown);
  }
  // The buffer can be taken only after finish(), so these steps must keep their order. front()
  // needs a document with at least one page.
  Pl_Buffer content("content");
  QPDFPageDocumentHelper(pdf).getAllPages().front().pipeContents(&content);
  content.finish();
  auto buffer = content.getBufferSharedPointer();
  read.first_page.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  return read;
}

// Every test starts with layers.pdf open as the engine's first session, which is why ids such as
// session-1 and revision-1-1 can be written out.
class StandInLayers : public ConnectedSidecarTest {
 protected:
  void SetUp() override {
    ConnectedSidecarTest::SetUp();
    connect();
    // The stream is a temporary that closes at the end of the statement, so the whole file is on
    // disk before the session opens it.
    std::ofstream(dir_.path() / "layers.pdf", std::ios::binary) << test_pdf::make_layered_pdf(2);
    const auto opened = open_session_route(*client_, dir_.path() / "layers.pdf");
    ASSERT_TRUE(opened) << opened.error().code;
  }

  RouteAnswer route(std::string_view verb, std::string_view rest,
                    std::optional<std::string> body = std::nullopt) {
    return session_route(*client_, "session-1", verb, rest, body);
  }

  // A refusal is recorded as a failure without ending the test, and the caller then gets a null
  // JSON value.
  json post(std::string_view rest, const json& body) {
    const auto answer = route("POST", rest, body.dump());
    EXPECT_TRUE(answer) << rest << ": " << text_of(answer);
    return answer ? json::parse(text_of(answer)) : json();
  }

  std::string bytes_of(std::string_view rest) {
    const auto answer = route("GET", rest);
    EXPECT_TRUE(answer) << rest << ": " << text_of(answer);
    if (!answer) return {};
    const auto& bytes = std::get<ByteReply>(*answer);
    return {bytes.begin(), bytes.end()};
  }

  // Previews `change` on the current revision and commits it; the new revision.
  std::string change_layers(const std::string& revision, json change) {
    // The change is taken by value, so adding the revision leaves the caller's JSON alone. The
    // commit then names only the preview, which already carries the change.
    change["expectedRevision"] = revision;
    const json preview = post("optional-content/preview", change);
    const json committed = post("text/commit", {{"previewId", preview["previewId"]}});
    // A reply without the key gives an empty string, which the next revision check or request
    // turns into a failure.
    return committed.value("artifactRevisionId", "");
  }
};

// Pages in this query count from 0, so page=1 is the second of the two pages and its targets start
// with target-1.
TEST_F(StandInLayers, ListsTheDocumentsGroupsAndThePagesMembers) {
  const auto listed = route("GET", "optional-content?page=1");
  ASSERT_TRUE(listed) << text_of(listed);
  const json state = json::parse(text_of(listed));
  ASSERT_EQ(state["groups"].size(), 2u);
  EXPECT_EQ(state["groups"][0]["name"], "Base");
  EXPECT_EQ(state["groups"][0]["defaultState"], true);
  EXPECT_EQ(state["groups"][1]["name"], "Notes");
  EXPECT_EQ(state["groups"][1]["state"], false);
  EXPECT_EQ(state["groups"][1]["memberCount"], 1);
  // The whole object is compared, so a member of another page in the answer would fail the test
  // too.
  EXPECT_EQ(state["visibility"], (json{{"target-1-1", true}, {"target-1-2", false}}));
  EXPECT_EQ(state["members"][1]["dependencies"], (json{"layer-2"}));
}

// Three layered pages, the last two under a page tree node of their own, and the last with only
// its Base member.
std::string nested_layered_pdf() {
  const std::string flat = test_pdf::make_layered_pdf(3);
  QPDF pdf;
  pdf.processMemoryFile("layers", flat.data(), flat.size());
  auto root = pdf.getRoot().getKey("/Pages");
  auto pages = root.getKey("/Kids").getArrayAsVector();
  // This page keeps a single marked section, so its list of members differs from the page before
  // it and a mix-up of the two would show.
  pages[2].replaceKey("/Contents", QPDFObjectHandle::newStream(
                                       &pdf, "/OC /L1 BDC 0 0 1 rg 20 20 60 60 re f EMC\n"));
  // /Count is the number of pages below a node: 2 here, while the root still has 3 below it and
  // needs no change.
  auto inner = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages /Count 2 >>"));
  inner.replaceKey("/Parent", root);
  inner.replaceKey("/Kids", QPDFObjectHandle::newArray({pages[1], pages[2]}));
  // Both directions of the tree have to agree: the moved pages must name the inner node as their
  // parent, just as its /Kids names them.
  pages[1].replaceKey("/Parent", inner);
  pages[2].replaceKey("/Parent", inner);
  root.replaceKey("/Kids", QPDFObjectHandle::newArray({pages[0], inner}));
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

TEST_F(StandInLayers, APagesMembersAreFoundDownANestedPageTree) {
  std::ofstream(dir_.path() / "nested.pdf", std::ios::binary) << nested_layered_pdf();
  const auto opened = open_session_route(*client_, dir_.path() / "nested.pdf");
  ASSERT_TRUE(opened) << opened.error().code;
  const std::string session = json::parse(text_of(opened))["sessionId"];
  const auto members_of = [&](int page) {
    // This document is a second session on the same client, so the call passes its own id instead
    // of using route(), which is tied to session-1.
    const auto listed = session_route(
        *client_, session, "GET", "optional-content?page=" + std::to_string(page), std::nullopt);
    EXPECT_TRUE(listed) << text_of(listed);
    return listed ? json::parse(text_of(listed))["visibility"] : json();
  };
  EXPECT_EQ(members_of(1), (json{{"target-1-1", true}, {"target-1-2", false}}));
  // Index 2 is the third page, the last one under the inner node, and it lists only its Base
  // section.
  EXPECT_EQ(members_of(2), (json{{"target-2-1", true}}));
}

TEST_F(StandInLayers, AViewChangeShowsInTheLayerViewAndLeavesTheDocumentAsItWas) {
  const std::string document = bytes_of("pdf");
  // Both states are the reverse of the defaults, so the view cannot pass by showing the document's
  // own states. The change moves the view from session-1-view-1 to session-1-view-2.
  post("optional-content/view", {{"expectedRevision", "revision-1-1"},
                                 {"expectedViewRevision", "session-1-view-1"},
                                 {"states", {{"layer-1", false}, {"layer-2", true}}},
                                 {"page", 0}});
  const auto viewed = read_layers(bytes_of("optional-content/pdf?viewRevision=session-1-view-2"));
  EXPECT_EQ(viewed.groups,
            (std::vector<std::pair<std::string, bool>>{{"Base", false}, {"Notes", true}}));
  EXPECT_EQ(read_layers(bytes_of("pdf")).groups,
            (std::vector<std::pair<std::string, bool>>{{"Base", true}, {"Notes", false}}));
  // Comparing the bytes is stricter than comparing the groups: a rewrite of the file with the same
  // layers would fail here.
  EXPECT_EQ(bytes_of("pdf"), document);
}

TEST_F(StandInLayers, CommittedChangesAreTheDocumentsOwn) {
  // Only layer-2 is named, and Base keeps its state although the change does not mention it.
  std::string revision =
      change_layers("revision-1-1", {{"action", "set_default"}, {"states", {{"layer-2", true}}}});
  ASSERT_EQ(revision, "revision-1-2");
  EXPECT_EQ(read_layers(bytes_of("pdf")).groups,
            (std::vector<std::pair<std::string, bool>>{{"Base", true}, {"Notes", true}}));

  revision =
      change_layers(revision, {{"action", "rename"}, {"layerId", "layer-2"}, {"name", "批注"}});
  // The new layer goes to the end of the list and is shown by default, while the renamed layer-2
  // keeps its place and its state.
  revision = change_layers(revision, {{"action", "create"}, {"name", "Draft"}});
  EXPECT_EQ(
      read_layers(bytes_of("pdf")).groups,
      (std::vector<std::pair<std::string, bool>>{{"Base", true}, {"批注", true}, {"Draft", true}}));

  // Deleting a layer with its content takes its marked sections off every page.
  revision = change_layers(
      revision, {{"action", "delete"}, {"layerId", "layer-1"}, {"deleteMode", "delete_content"}});
  const auto read = read_layers(bytes_of("pdf"));
  EXPECT_EQ(read.groups.size(), 2u);
  // Blue is the fill inside the Base section and has to be gone; the red fill lies outside the
  // deleted layer and has to stay.
  EXPECT_EQ(read.first_page.find("0 0 1 rg"), std::string::npos) << read.first_page;
  EXPECT_NE(read.first_page.find("1 0 0 rg"), std::string::npos) << read.first_page;

  // A layer the document does not have, or a move of content, is refused before any candidate.
  for (const json& refused :
       {json{{"action", "rename"}, {"layerId", "layer-9"}, {"name", "x"}},
        json{{"action", "assign"}, {"layerId", "layer-1"}, {"targetIds", {"target-0-1"}}}}) {
    // The current revision is added to a copy, so the refusal comes from the change itself and not
    // from an outdated revision.
    json body = refused;
    body["expectedRevision"] = revision;
    EXPECT_TRUE(text_of(route("POST", "optional-content/preview", body.dump()))
                    .starts_with("error editor_request_invalid"))
        << refused.dump();
  }
}

}  // namespace
}  // namespace wendle::editor::router::standin_layers_test

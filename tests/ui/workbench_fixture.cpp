#include "workbench_fixture.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <regex>
#include <thread>

#include "base/base64.hpp"
#include "desktop_player.hpp"
#include "display_picture.hpp"
#include "driven_program.hpp"
#include "png_pixels.hpp"
#include "tests/support/build_paths.hpp"
#include "text_pdf.hpp"

namespace wendle::ui::testing {

namespace fs = std::filesystem;

// Answers the dark share of the rows that show paper, between 0 and 1. With 100-pixel rows, two of
// them holding paper and 10 and 30 dark pixels, it is 40 / 200 = 0.2. Nothing is answered for a
// picture that cannot be decoded or shows no paper.
std::optional<double> workbench_ink_share(const std::string& png) {
  const auto picture = PngPixels::decode(png);
  if (!picture) return std::nullopt;
  long ink = 0;
  long paper_pixels = 0;
  for (int y = 0; y < picture->height(); ++y) {
    long row_ink = 0;
    bool paper = false;
    for (int x = 0; x < picture->width(); ++x) {
      const unsigned char* p = picture->at(x, y);
      const int light = p[0] + p[1] + p[2];
      // The three channels are summed, so the limits are for their mean: dark is a sum below 384.
      // The bool adds 0 or 1.
      row_ink += light < 3 * 128;
      // One pixel with a sum above 690 makes the whole row a paper row: (231, 231, 231) sums to
      // 693 and counts, (230, 230, 230) does not.
      paper = paper || light > 3 * 230;
    }
    // A row without paper is left out of both totals, so dark surroundings above or below the page
    // do not raise the share.
    if (!paper) continue;
    ink += row_ink;
    paper_pixels += picture->width();
  }
  if (paper_pixels == 0) return std::nullopt;
  return static_cast<double>(ink) / static_cast<double>(paper_pixels);
}

// Collects the lines of the program's output that report a console error or name the Content
// Security Policy, at whatever level the latter was logged.
std::vector<std::string> workbench_console_faults(const fs::path& output) {
  // CONSOLE has to start the line or follow ": ", and at most one capitalised word may stand
  // before ERROR: "CONSOLE JS ERROR " matches, "CONSOLE JS LOG " does not. Being static, the
  // pattern is compiled once.
  static const std::regex error_message(R"((^|: )CONSOLE ([A-Z-]+ )?ERROR )");
  std::ifstream file(output);
  std::vector<std::string> faults;
  for (std::string line; std::getline(file, line);) {
    if (std::regex_search(line, error_message) ||
        line.find("Content Security Policy") != std::string::npos)
      faults.push_back(line);
  }
  return faults;
}

// Answers the log's lines that name the method, in the order they were logged, so a test can count
// the calls or look at one.
std::vector<std::string> logged_engine_calls(const fs::path& log, std::string_view method) {
  std::ifstream file(log);
  // The slash and the closing quote pin both ends of the name: "Preview" finds
  // `/PageService/Preview"` but neither `/PreviewAll"` nor `/PagePreview"`.
  const std::string tail = "/" + std::string(method) + "\"";
  std::vector<std::string> calls;
  for (std::string line; std::getline(file, line);)
    if (line.find(tail) != std::string::npos) calls.push_back(line);
  return calls;
}

// Answers a PATH whose first folder holds a small xdg-open script. A program run with it finds
// that script before the system's own, so a link it opens is added as a line to `record` instead
// of starting a browser.
std::string path_with_link_recorder(const fs::path& folder, const fs::path& record) {
  fs::create_directories(folder);
  const fs::path opener = folder / "xdg-open";
  // The doubled backslash leaves `\n` for the shell's printf to turn into a line end. The unnamed
  // stream closes with this statement, so the script is complete before it can be run.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
  // A newly written file has no execute permission, and the search along PATH needs one.
  fs::permissions(opener, fs::perms::owner_all);
  const char* path = ::getenv("PATH");
  return folder.string() + ":" + (path ? path : "/usr/bin");
}

// Answers one string per page, in page order, with the page's content streams decoded and joined,
// so a test can look for drawing operators. QPDF throws when the file cannot be read as a PDF.
std::vector<std::string> workbench_page_contents(const fs::path& file) {
  QPDF pdf;
  pdf.processFile(file.c_str());
  std::vector<std::string> pages;
  for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    Pl_Buffer buffer("contents");
    page.pipeContents(&buffer);
    auto bytes = buffer.getBufferSharedPointer();
    pages.emplace_back(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
  }
  return pages;
}

namespace {

// Reads the committed revision of the shown document through the page's own bridge, as the page
// view reads it, and answers it in Base64.
constexpr const char* kCommittedPdf = R"(
  const done = arguments[arguments.length - 1];
  const root = document.querySelector('.workspace-document');
  const post = (command, payload) =>
    window.webkit.messageHandlers.wendle.postMessage({ command, payload })
      .catch((error) => JSON.parse(error.message));
  const range = (start, end) => post('editor_pdf_range', { sessionId: root.dataset.session,
    artifactRevisionId: root.dataset.revision, start, end });
  // A read past the end is refused: the length is found by reading single bytes.
  const exists = async (offset) => Boolean((await range(offset, offset)).bytes);
  (async () => {
    let high = 1;
    while (await exists(high)) high *= 2;
    let low = 0;
    while (high - low > 1) {
      const middle = Math.floor((low + high) / 2);
      if (await exists(middle)) low = middle; else high = middle;
    }
    const reply = await range(0, low);
    if (!reply.bytes) return done('no bytes: ' + JSON.stringify(reply));
    const response = await fetch('/__bridge/bytes/' + encodeURIComponent(reply.bytes.ticket));
    const bytes = new Uint8Array(await response.arrayBuffer());
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    done({ base64: btoa(text) });
  })().catch((e) => done('failed: ' + String(e)));
)";

// Lists the layout faults of the page's controls (see workbench_layout_faults).
constexpr const char* kLayoutFaultsScript = R"(
  const controls = 'button, input, select, textarea, [role="tab"], a[href]';
  const view = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
  const name = (e) => {
    const label = e.getAttribute('data-action') || e.getAttribute('aria-label') ||
      e.getAttribute('title') || e.textContent.trim().slice(0, 24);
    return `${e.tagName.toLowerCase()} "${label}"`;
  };
  const scrolledOrCut = (e) => {
    const cuts = [view];
    for (let a = e.parentElement; a && a !== document.body; a = a.parentElement) {
      const style = getComputedStyle(a);
      if (/(auto|scroll)/.test(style.overflowX + style.overflowY)) return null;
      if (/(hidden|clip)/.test(style.overflowX + style.overflowY)) cuts.push(a.getBoundingClientRect());
    }
    return cuts;
  };
  const shown = [];
  const faults = [];
  // A modal dialog covers what lies under it: only its own controls face the user then, and it
  // must fit the window itself.
  const dialogs = document.querySelectorAll('[role="dialog"][aria-modal="true"]');
  const scope = dialogs.length > 0 ? dialogs[dialogs.length - 1] : document;
  if (scope !== document) {
    const d = scope.getBoundingClientRect();
    if (d.left < 0 || d.top < 0 || d.right > innerWidth || d.bottom > innerHeight)
      faults.push(`the dialog "${scope.getAttribute('aria-label')}" is cut off`);
  }
  for (const e of scope.querySelectorAll(controls)) {
    const r = e.getBoundingClientRect();
    if (r.width === 0 || r.height === 0 || getComputedStyle(e).visibility === 'hidden') continue;
    const cuts = scrolledOrCut(e);
    if (cuts === null) continue;
    for (const c of cuts) {
      if (r.left < c.left - 1 || r.top < c.top - 1 || r.right > c.right + 1 || r.bottom > c.bottom + 1) {
        faults.push(`${name(e)} is cut off`);
        break;
      }
    }
    shown.push([e, r]);
  }
  for (let i = 0; i < shown.length; i++) {
    for (let j = i + 1; j < shown.length; j++) {
      const [a, ra] = shown[i];
      const [b, rb] = shown[j];
      if (a.contains(b) || b.contains(a)) continue;
      const w = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left);
      const h = Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top);
      if (w > 1 && h > 1) faults.push(`${name(a)} overlaps ${name(b)}`);
    }
  }
  return faults;
)";

// The driver's picture waits for the page's next frame, and a page with nothing left to draw
// presents none: for half a second, a pixel under the toolbar (which covers it, so no picture
// shows it) changes with every frame, and then goes.
constexpr const char* kRepaintScript = R"(
  const nudge = document.createElement('div');
  nudge.style.cssText =
    'position:fixed;left:0;top:0;width:1px;height:1px;z-index:-1;pointer-events:none';
  document.body.appendChild(nudge);
  let frame = 0;
  const step = () => {
    nudge.style.background = frame % 2 ? '#000' : '#fff';
    if (++frame < 30) requestAnimationFrame(step);
    else nudge.remove();
  };
  requestAnimationFrame(step);
  return null;
)";

// The script returns once its first frame is requested, so the picture is asked for while the
// frames are still changing. Nudging has to come first: a still page might present no frame for
// the driver to take.
base::Result<std::string> window_picture_now(WebDriverElements& page) {
  if (auto nudged = page.evaluate(kRepaintScript); !nudged) return base::fail(nudged.error());
  return page.window_screenshot();
}

}  // namespace

// Saves the revision the page shows. The script doubles an offset until a read is refused and then
// halves the gap: for 1000 bytes, 512 exists and 1024 does not, the search ends at 999, and since
// both ends of a range are included, 0 to 999 reads all of it.
base::Result<> write_committed_pdf(WebDriverSession& session, const fs::path& file) {
  auto read = session.execute_async(kCommittedPdf);
  if (!read) return base::fail(std::move(read.error()));
  // The script answers an object only on success; its failures are plain strings. The whole reply
  // becomes the error's detail, so that text reaches the test's message.
  if (!read->is_object() || !read->contains("base64") || !read->at("base64").is_string())
    return base::fail("bad_reply", read->dump());
  auto bytes = base::base64_decode(read->at("base64").get<std::string>());
  if (!bytes) return base::fail("bad_reply", "the bytes are not Base64");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->data()), static_cast<long>(bytes->size()));
  return {};
}

// Answers one sentence per fault, an empty list meaning none. Controls inside a scrolling ancestor
// are not judged, and a pixel of rounding is allowed: buttons spanning 0 to 100 and 99 to 200
// pass, while 0 to 100 and 98 to 200 overlap if they also share more than a pixel of height.
base::Result<std::vector<std::string>> workbench_layout_faults(WebDriverElements& page) {
  auto faults = page.evaluate(kLayoutFaultsScript);
  if (!faults) return base::fail(std::move(faults.error()));
  if (!faults->is_array()) return base::fail("bad_reply", faults->dump());
  std::vector<std::string> lines;
  for (const auto& fault : *faults) lines.push_back(fault.get<std::string>());
  return lines;
}

// Keeps a picture of the window under `name` and then checks the layout. A missing picture is only
// reported on stderr; the result fails for layout faults, or when the page cannot be asked about
// them.
base::Result<> keep_window_picture(WebDriverElements& page, const std::string& name) {
  // What was just put on the page (a picture decoded, a dialog faded in, the window resized)
  // reaches the screen some frames later, and later still on a busy machine: the picture is
  // taken again until two in a row are the same.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Should the driver's picture still fail to come, the layout is checked without a picture
  // kept, and no further picture is asked for in this run, each wait being long.
  static bool pictures_unavailable = false;
  std::optional<std::string> picture;
  if (!pictures_unavailable) {
    auto taken = window_picture_now(page);
    // Up to 20 more pictures, at least 300 ms apart. If no two in a row are equal, the last one
    // taken is kept, so a page that never rests delays the test but does not fail it.
    for (int attempt = 0; taken && attempt < 20; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      auto again = window_picture_now(page);
      // The earlier picture is still in `taken` and is kept, although it was not seen to settle.
      if (!again) break;
      // Compared before the move below, which empties `again`.
      const bool settled = *again == *taken;
      taken = std::move(again);
      if (settled) break;
    }
    if (taken) picture = std::move(*taken);
    // Set only when not even the first picture came; one that came but was never repeated leaves
    // the driver in use.
    pictures_unavailable = !picture;
  }
  // The display's picture stands in for one the driver does not give.
  if (!picture) picture = display_picture_of_program();
  if (!picture)
    std::cerr << "no picture of " << name << ": neither the driver nor the display gave one\n";
  // The folder lies beside the one that holds the program: for build/bin/program it is
  // build/screenshots.
  const fs::path folder =
      fs::path(wendle::build_paths::wendle_program()).parent_path().parent_path() / "screenshots";
  // A folder that cannot be made must not hide the layout check, so the error is dropped.
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  if (picture) std::ofstream(folder / (name + ".png"), std::ios::binary) << *picture;
  auto faults = workbench_layout_faults(page);
  if (!faults) return base::fail(std::move(faults.error()));
  if (faults->empty()) return {};
  std::string listed;
  for (const auto& fault : *faults) listed += "\n  " + fault;
  return base::fail("layout_faults", name + ":" + listed);
}

namespace {

// Does `act` on the element `css` names, finding it again while the page has just drawn it anew
// (React replaces an element whose key changed) or has not yet made it usable (a panel that
// opens, a field not yet focusable), as a person's next look would: for a few seconds at most.
base::Result<> on_element(WebDriverElements& page, const std::string& css,
                          const std::function<base::Result<>(const std::string&)>& act) {
  base::Result<> done;
  for (int attempt = 0; attempt < 30; ++attempt) {
    auto element = page.wait_for(css);
    // A selector that never appears ends the attempts at once. It is put before the detail so the
    // message tells which step of a longer helper was waiting.
    if (!element) return base::fail(element.error().code, css + ": " + element.error().detail);
    done = act(*element);
    // Only the two errors that a fresh look can cure are tried again; success and any other error
    // leave the loop. After the thirtieth attempt the last error is what the caller gets.
    if (done || (done.error().code != "stale element reference" &&
                 done.error().code != "element not interactable"))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done;
}

}  // namespace

// The element is looked up anew for each attempt, so callers pass a selector and never hold an
// element id that a redraw could make stale.
base::Result<> click_element(WebDriverElements& page, const std::string& css) {
  return on_element(page, css, [&](const std::string& element) { return page.click(element); });
}

base::Result<> type_into(WebDriverElements& page, const std::string& css, std::string_view text) {
  return on_element(page, css,
                    [&](const std::string& element) { return page.replace_text(element, text); });
}

namespace {

// The text `script` answers; empty when it answers anything else.
std::string evaluated_text(WebDriverElements& page, const std::string& script) {
  auto value = page.evaluate(script);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

// Clicks `css`, which makes a candidate that the element `shown` ("[data-candidate]") names by
// its preview id, and waits for a candidate other than the one shown before, drawn on the page.
base::Result<> click_for_candidate(WebDriverElements& page, const std::string& css,
                                   const std::string& shown) {
  // Cuts the brackets off: "[data-candidate]" becomes "data-candidate", needed bare for
  // getAttribute. `shown` therefore has to be a single attribute selector without a value.
  const std::string attribute = shown.substr(1, shown.size() - 2);
  const std::string before =
      evaluated_text(page, "return document.querySelector('" + shown + "')?.getAttribute('" +
                               attribute + "') ?? '';");
  if (auto clicked = click_element(page, css); !clicked) return clicked;
  // With "p7" shown before, this becomes `[data-candidate]:not([data-candidate="p7"])`. Waiting
  // for the plain selector would be satisfied at once by the old candidate. With none before, any
  // candidate is a new one.
  const std::string other =
      before.empty() ? shown : shown + ":not([" + attribute + "=\"" + before + "\"])";
  if (auto made = page.wait_for(other); !made) return base::fail(made.error());
  // Waited for second, because the mark of a drawn preview carries no id here and could still
  // belong to the candidate before.
  if (auto drawn = page.wait_for(R"([data-preview-shown="true"])"); !drawn)
    return base::fail(drawn.error());
  return {};
}

}  // namespace

// Empty when no document is shown or the page cannot be asked.
std::string shown_revision(WebDriverElements& page) {
  return evaluated_text(
      page, "return document.querySelector('.workspace-document')?.dataset.revision ?? '';");
}

// Waits up to 30 seconds for the revision to differ from `before`, which the caller reads ahead of
// the click that commits.
base::Result<> wait_for_commit(WebDriverElements& page, const std::string& before) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (shown_revision(page) == before) {
    if (std::chrono::steady_clock::now() > deadline)
      return base::fail("timeout", "the document stays at " + before);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A new revision alone is not the end: the preview may still lie over the page, and a following
  // step that waits for a drawn preview would take it for its own.
  return page.wait_gone(R"([data-preview-shown="true"])");
}

// Commits the candidate on show. The selector leaves out a disabled button, so the click waits
// until the page allows the commit.
base::Result<> commit_candidate(WebDriverElements& page) {
  const std::string before = shown_revision(page);
  if (auto clicked = click_element(page, R"([data-action="candidate-commit"]:not([disabled]))");
      !clicked)
    return clicked;
  return wait_for_commit(page, before);
}

// Opens the panel, types the text, chooses the tool and clicks the page, leaving an uncommitted
// candidate. `page_index` has to match the number the page gives its placement layer.
base::Result<> preview_annotation(WebDriverElements& page, const std::string& tool,
                                  std::string_view text, int page_index) {
  if (auto opened = click_element(page, R"([data-panel="annotations"])"); !opened) return opened;
  if (auto typed = type_into(page, "[data-annotation-text]", text); !typed) return typed;
  // In these raw strings the quote before `)"` belongs to the selector: a tool "x" gives
  // `[data-annotation-tool="x"]:not([disabled])`.
  const std::string shape = R"([data-annotation-tool=")" + tool + R"("]:not([disabled]))";
  if (auto chosen = click_element(page, shape); !chosen) return chosen;
  const std::string place =
      R"(.PlacementLayer[data-placement-page=")" + std::to_string(page_index) + R"("])";
  return click_for_candidate(page, place, "[data-candidate]");
}

// Saves a stamp in the library and places it on a page as a candidate; the stamp stays in the
// library whatever becomes of the candidate.
base::Result<> preview_new_stamp(WebDriverElements& page, std::string_view name,
                                 std::string_view text, int page_index) {
  if (auto opened = click_element(page, R"([data-panel="annotations"])"); !opened) return opened;
  if (auto typed = type_into(page, "[data-stamp-name]", name); !typed) return typed;
  if (auto typed = type_into(page, "[data-stamp-text]", text); !typed) return typed;
  if (auto saved = click_element(page, R"([data-action="stamp-save"]:not([disabled]))"); !saved)
    return saved;
  // Saving takes effect on the page some time after the click, so the stamp has to be listed
  // before its button for placing is looked for.
  if (auto listed = page.wait_for("[data-stamp-library] [data-stamp]"); !listed)
    return base::fail(listed.error());
  // Names no particular stamp, so it fits a library in which the new stamp is the only one.
  const std::string stamp = R"([data-stamp] [data-action="stamp-place"]:not([disabled]))";
  if (auto chosen = click_element(page, stamp); !chosen) return chosen;
  const std::string place =
      R"(.PlacementLayer[data-placement-page=")" + std::to_string(page_index) + R"("])";
  return click_for_candidate(page, place, "[data-candidate]");
}

// Imports an image through the system's file dialog and places it on a page as a candidate.
// `program` is the process whose windows are watched for that dialog.
base::Result<> preview_imported_image(WebDriverElements& page, pid_t program, const fs::path& file,
                                      int page_index) {
  if (auto opened = click_element(page, R"([data-panel="objects"])"); !opened) return opened;
  // Listed before the click that opens the dialog, so that the dialog is the window not yet in the
  // list.
  auto before = visible_windows(program);
  if (!before) return base::fail(before.error());
  if (auto clicked = click_element(page, R"([data-action="image-import"])"); !clicked)
    return clicked;
  if (auto answered = answer_open_dialog(program, *before, file); !answered) return answered;
  // The dialog's closing does not mean the image has been read; its entry in the panel does.
  if (auto imported = page.wait_for(R"([data-image-asset^="image-local-"])"); !imported)
    return base::fail(imported.error());
  if (auto chosen = click_element(page, R"([data-action="image-place"]:not([disabled]))"); !chosen)
    return chosen;
  const std::string place =
      R"(.PlacementLayer[data-placement-page=")" + std::to_string(page_index) + R"("])";
  return click_for_candidate(page, place, "[data-candidate]");
}

// Previews a watermark without applying it. This candidate is named by an attribute of its own,
// hence the different selector passed for `shown`.
base::Result<> preview_watermark(WebDriverElements& page, std::string_view text) {
  // A pane already open is kept, so the helper can be called again to preview another text.
  if (!page.find("[data-watermark-pane]")) {
    if (auto opened = click_element(page, R"([data-action="watermarks"])"); !opened) return opened;
  }
  if (auto typed = type_into(page, R"([data-wm-field="text"])", text); !typed) return typed;
  return click_for_candidate(page, R"([data-action="watermark-preview"]:not([disabled]))",
                             "[data-watermark-preview]");
}

// Applies the watermark previewed before. The revision is read ahead of the click, since the
// commit may be finished by the time the pane has gone.
base::Result<> apply_watermark(WebDriverElements& page) {
  const std::string before = shown_revision(page);
  if (auto clicked = click_element(page, R"([data-action="watermark-apply"]:not([disabled]))");
      !clicked)
    return clicked;
  if (auto closed = page.wait_gone("[data-watermark-pane]"); !closed) return closed;
  return wait_for_commit(page, before);
}

// Switches the layer to the opposite of its present state and makes a candidate that stores this
// as the document's default. Calling it again for the same layer switches it back.
base::Result<> preview_layer_default(WebDriverElements& page, const std::string& layer) {
  if (auto opened = click_element(page, R"([data-panel="layers"])"); !opened) return opened;
  const std::string box = R"(input[data-layer=")" + layer + R"("])";
  auto element = page.wait_for(box);
  if (!element) return base::fail(element.error());
  // Asked as a property, which follows the user's clicks; the HTML attribute of that name tells
  // only the initial state.
  auto was_on = page.property(*element, "checked");
  if (!was_on) return base::fail(was_on.error());
  if (auto switched = click_element(page, box); !switched) return switched;
  // For a box that was on, this waits for `input[data-layer="x"]:not(:checked)`; for one that was
  // off, for `:checked`.
  const std::string now = box + (*was_on == true ? ":not(:checked)" : ":checked");
  if (auto shown = page.wait_for(now); !shown) return base::fail(shown.error());
  // The page has to show the changed layers before the default is saved from that view.
  if (auto viewed = page.wait_for(R"([data-view-shown^="layers|"])"); !viewed)
    return base::fail(viewed.error());
  return click_for_candidate(page, R"([data-action="layers-save-default"]:not([disabled]))",
                             "[data-candidate]");
}

// For kind "x" and step "shown" this gives `[data-draft-restore="x"][data-draft-step="shown"]`:
// one bar at one step of its restoring, which lets a test wait for that step.
std::string draft_restore_bar(const std::string& kind, const std::string& step) {
  return R"([data-draft-restore=")" + kind + R"("][data-draft-step=")" + step + R"("])";
}

// Waits for the restored draft to be shown and drawn, applies it, and returns once the draft's
// entry `index` has left the page.
base::Result<> apply_restored_draft(WebDriverElements& page, const std::string& kind, int index) {
  if (auto shown = page.wait_for(draft_restore_bar(kind, "shown")); !shown) {
    // The time-out alone would not tell how far the restoring came, so the step and text of
    // whichever bar is there go into the error.
    const std::string at = evaluated_text(page, R"(const b = document.querySelector(
        '[data-draft-restore]');
        return b ? b.dataset.draftStep + ': ' + b.textContent : 'no bar';)");
    return base::fail(shown.error().code, "the restore of the " + kind + " draft stands at " + at);
  }
  if (auto drawn = page.wait_for(R"([data-preview-shown="true"])"); !drawn)
    return base::fail(drawn.error());
  if (auto applied = click_element(page, R"([data-action="draft-apply"])"); !applied)
    return applied;
  return page.wait_gone(R"([data-draft-index=")" + std::to_string(index) + R"("])");
}

// Answers subtype and text of each annotation in the page's own order. Pages count from 0 and one
// past the end throws; a page without annotations gives an empty list.
std::vector<std::pair<std::string, std::string>> workbench_page_annotations(const fs::path& pdf,
                                                                            std::size_t page) {
  QPDF read;
  read.processFile(pdf.c_str());
  std::vector<std::pair<std::string, std::string>> found;
  auto pages = read.getAllPages();
  auto annots = pages.at(page).getKey("/Annots");
  if (!annots.isArray()) return found;
  for (auto& annotation : annots.getArrayAsVector()) {
    const std::string subtype = annotation.getKey("/Subtype").getName();
    // A stamp's text is read from its own key, other annotations' from /Contents. Where that is no
    // string, the entry stays with an empty text, so counts still match the page.
    auto text = annotation.getKey(subtype == "/Stamp" ? "/KelvorStampText" : "/Contents");
    found.emplace_back(subtype, text.isString() ? text.getUTF8Value() : "");
  }
  return found;
}

// Looks only at the objects the page's own resources name; images inside a form are not followed.
// The widths come in the order of the sorted names, so /Im10 stands before /Im2.
std::vector<long long> workbench_image_widths(const fs::path& pdf, std::size_t page) {
  QPDF read;
  read.processFile(pdf.c_str());
  std::vector<long long> widths;
  auto pages = read.getAllPages();
  auto objects = pages.at(page).getKey("/Resources").getKey("/XObject");
  if (!objects.isDictionary()) return widths;
  for (const auto& key : objects.getKeys()) {
    auto object = objects.getKey(key);
    if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Image"))
      widths.push_back(object.getDict().getKey("/Width").getIntValue());
  }
  return widths;
}

// Writes a picture of one colour, given as 0xRRGGBBAA: 0xff0000ff is opaque red, and a last byte
// of 00 makes it fully transparent.
base::Result<> write_plain_png(const fs::path& file, int width, int height, unsigned colour) {
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
  if (!picture) return base::fail("no_picture", "the picture could not be made");
  gdk_pixbuf_fill(picture, colour);
  gchar* bytes = nullptr;
  gsize size = 0;
  // The first nullptr declines the error's details, the second ends the list of options, which the
  // call requires.
  const bool saved = gdk_pixbuf_save_to_buffer(picture, &bytes, &size, "png", nullptr, nullptr);
  // Released before the result is looked at, so neither way out leaks it. The PNG bytes are a
  // separate buffer, freed below with g_free.
  g_object_unref(picture);
  if (!saved) return base::fail("no_picture", "the picture could not be written as PNG");
  std::ofstream(file, std::ios::binary).write(bytes, static_cast<std::streamsize>(size));
  g_free(bytes);
  return {};
}

void WorkbenchTest::SetUp() {
  if (!::getenv("DISPLAY"))
    GTEST_SKIP() << "no display: the window tests need one (./dev test runs Xvfb)";
  if (!find_webkit_webdriver())
    GTEST_SKIP() << "WebKitWebDriver is not installed (package webkit2gtk-driver)";
  for (const char* name : {"runtime", "data", "cache", "config", "out"})
    fs::create_directory(root_ / name);
  // Mode 0700: the XDG rules demand a runtime folder that only its owner can enter.
  fs::permissions(root_ / "runtime", fs::perms::owner_all);
  std::ofstream(document_, std::ios::binary)
      << text_pdf({"Hello Wendle", "Second page", "Third page"});

  // Asked for only now, when the folders and the document exist, so an override may write files
  // for the program beside them.
  WorkbenchOptions chosen = options();
  auto maker = test::MakerStandin::start(chosen.maker);
  WORKBENCH_ASSERT_OK(maker);
  maker_ = std::move(*maker);
  // Private folders: no hand-over to an instance the user runs, nothing written to the home;
  // no keyring (the token key lives in the data folder) and the maker's API on loopback.
  environment_ = std::move(chosen.environment);
  environment_.insert(environment_.end(),
                      {{"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
                       {"XDG_DATA_HOME", (root_ / "data").string()},
                       {"XDG_CACHE_HOME", (root_ / "cache").string()},
                       {"XDG_CONFIG_HOME", (root_ / "config").string()},
                       {"GSETTINGS_BACKEND", "memory"},
                       {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
                       {"TARVO_API_BASE_URL", maker_->origin()}});
  // Started last: the environment has to be complete by the time the driver receives it.
  auto driver = WebDriver::start(environment_, program_output_);
  WORKBENCH_ASSERT_OK(driver);
  driver_ = std::move(*driver);
}

// The program's own output is shown only for a failed test, where it often tells more than the
// assertion.
void WorkbenchTest::TearDown() {
  if (!HasFailure()) return;
  std::ifstream output(program_output_);
  std::cerr << "program output:\n" << std::string(std::istreambuf_iterator<char>(output), {});
}

// Answers the ticket of the latest login poll, or nothing before the first. Later requests
// overwrite earlier ones, so a renewed sign-in code is followed.
std::optional<std::string> WorkbenchTest::polled_ticket() {
  // The name has to start the query or follow "&": "a=1&ticket=T7&b=2" gives "T7", while
  // "oldticket=T7" gives nothing.
  const std::regex ticket_query("(^|&)ticket=([^&]+)");
  std::optional<std::string> ticket;
  for (const auto& request : maker_->requests()) {
    std::smatch match;
    // A named copy, because the match points into the string it searched.
    const std::string query = request.value("query", "");
    if (request.value("path", "") == "/api/account/login/ticket" &&
        std::regex_search(query, match, ticket_query))
      ticket = match[2].str();
  }
  return ticket;
}

// Starts the program with `files` and returns once its page is there, its size is right and its
// process is known; the dialog helpers and kill_the_program need that process id.
void WindowedWorkbenchTest::start(const fs::path& program, const std::vector<std::string>& files) {
  auto session = WebDriverSession::create(*driver_, program, files);
  WORKBENCH_ASSERT_OK(session);
  session_.emplace(std::move(*session));
  page_.emplace(*driver_, *session_);
  WORKBENCH_ASSERT_OK(page_->wait_for(".app"));
  // The window takes its size once it is shown; until then the driver's request may be lost.
  const base::JsonValue smallest = {kSmallestWindowWidth, kSmallestWindowHeight};
  bool sized = false;
  // Three requests, each followed by up to 60 looks 50 ms apart, so a lost request costs about
  // three seconds before it is sent again.
  for (int attempt = 0; attempt < 3 && !sized; ++attempt) {
    WORKBENCH_ASSERT_OK(page_->set_window_size(kSmallestWindowWidth, kSmallestWindowHeight));
    for (int i = 0; i < 60 && !sized; ++i) {
      auto size = page_->evaluate("return [innerWidth, innerHeight];");
      // The page's own inner size is compared, so the loop ends when the content has been laid out
      // at that size, not when the request was accepted.
      sized = size && *size == smallest;
      if (!sized) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ASSERT_TRUE(sized) << "the window does not take the size " << smallest.dump();
  auto pid = driven_program_pid();
  ASSERT_TRUE(pid) << "the program the driver started is not found";
  program_ = *pid;
}

namespace {

// Running, not a zombie waiting for its parent.
bool process_runs(pid_t pid) {
  // A line reads like "42 (name) S 1 ...", the letter after the name being the state. No such file
  // means the process is gone.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The name may itself hold spaces and brackets, so the last ")" is the one that ends it: in "42
  // (a) b) Z 1" the state two places on is Z.
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

}  // namespace

// Ends the program as a crash would: SIGKILL cannot be caught, so nothing is saved on the way out.
// Afterwards start may be called again on the same folders.
void WindowedWorkbenchTest::kill_the_program() {
  ASSERT_EQ(::kill(program_, SIGKILL), 0);
  // The signal is only sent by then; for up to ten seconds this waits until the process is gone or
  // a zombie, so a new start does not meet the old program.
  for (int i = 0; i < 200 && process_runs(program_); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_FALSE(process_runs(program_)) << "the killed program is still there";
  // The page was made from the session, so it goes first.
  page_.reset();
  session_.reset();
}

void WindowedWorkbenchTest::click(const std::string& css) {
  WORKBENCH_ASSERT_OK(click_element(*page_, css));
}

// Reads textContent, which includes text that is not displayed; empty when there is no such
// element. `css` stands between single quotes in the script, so it may hold double quotes only.
std::string WindowedWorkbenchTest::text_of(const std::string& css) {
  auto text = page_->evaluate("return document.querySelector('" + css + "')?.textContent ?? '';");
  return text && text->is_string() ? text->get<std::string>() : std::string();
}

// After a failure, prints the window's state as JSON: status, tabs, notices, dialogs. This comes
// before the base class prints the program's output. A test that failed before the page existed
// skips it.
void WindowedWorkbenchTest::TearDown() {
  if (HasFailure() && page_) {
    auto shown = page_->evaluate(R"js(
      const text = (e) => (e?.textContent ?? '').replace(/\s+/g, ' ').trim().slice(0, 400);
      return {
        status: document.querySelector('[data-status]')?.getAttribute('data-status') ?? null,
        tabs: [...document.querySelectorAll('[role="tab"]')].map((t) => ({
          title: t.title, selected: t.getAttribute('aria-selected'),
          unsaved: t.querySelector('.tabbar-dirty') !== null })),
        restoring: document.querySelector('[data-restoring]') !== null,
        offers: [...document.querySelectorAll('[data-journal-offer]')].map(text),
        pages: document.querySelector('[data-page-count]')?.getAttribute('data-page-count') ?? null,
        notices: [...document.querySelectorAll('[data-document-notice]')].map(text),
        dialogs: [...document.querySelectorAll('[data-dialog]')]
          .map((d) => `${d.dataset.dialog}: ${text(d)}`),
      };)js");
    std::cerr << "the window at the failure: "
              << (shown ? shown->dump() : shown.error().code + " " + shown.error().detail) << "\n";
  }
  WorkbenchTest::TearDown();
}

void WindowedWorkbenchTest::scan_the_sign_in_code() {
  WORKBENCH_ASSERT_OK(page_->wait_for(R"([data-dialog="sign-in"] img[data-qr])"));
  std::optional<std::string> ticket;
  // The program may begin to poll only after the code is drawn, so the ticket is looked for over
  // about ten seconds.
  for (int i = 0; i < 200 && !(ticket = polled_ticket()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(ticket) << "the program does not poll for a sign-in ticket";
  ASSERT_TRUE(maker_->scan(*ticket));
  WORKBENCH_ASSERT_OK(page_->wait_gone(R"([data-dialog="sign-in"])"));
}

// Clicks what opens a file dialog and answers it with `path`, as an open or a save dialog. The
// windows are listed before the click so the new one can be told apart. It suits steps where
// nothing, such as a sign-in, comes between click and dialog.
void WindowedWorkbenchTest::answer_dialog_of(const std::string& css, const fs::path& path,
                                             bool open) {
  auto before = visible_windows(program_);
  WORKBENCH_ASSERT_OK(before);
  click(css);
  WORKBENCH_ASSERT_OK(open ? answer_open_dialog(program_, *before, path)
                           : answer_save_dialog(program_, *before, path));
}

}  // namespace wendle::ui::testing

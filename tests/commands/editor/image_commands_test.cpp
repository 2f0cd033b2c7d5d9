// The image library commands against the real stand-in engine: an image imported from a picked
// file, read back, exported as a PNG; the checks made before anything starts; the taking back of
// a library file the import created; imports of one image at the same moment.
#include "commands/editor/image_commands.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "commands/editor/image_library_import.hpp"
#include "tests/commands/command_fixture.hpp"

namespace wendle::commands::test {
namespace image_commands_test {

namespace fs = std::filesystem;

// Takes small hand-made images through import, reading and export, and checks the command's
// answer, the library folder and the engine's call log together. An image's SHA-256 links these:
// it names the library file and forms the asset id. The PNG and JPEG builders write just enough
// header for a size to be read. Tests of early refusals look at the log before anything else can
// start the sidecar, while scripted failures show which library files an unsuccessful import may
// remove.
constexpr std::string_view kGetImageInfo = "/kelvor.sidecar.v2.ResourceService/GetImageInfo";
constexpr std::string_view kExtractSourceImage =
    "/kelvor.sidecar.v2.ResourceService/ExtractSourceImage";

void put_u32(std::string& out, std::uint32_t value) {
  // Writes the highest byte first, as PNG requires: 640 becomes 00 00 02 80.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// The signature and the header chunk: all the stand-in engine reads of a PNG.
std::string png_of(std::uint32_t width, std::uint32_t height) {
  std::string bytes("\x89PNG\r\n\x1a\n", 8);
  // 13 is the length of the header chunk's data: four bytes each for width and height, and five
  // more.
  put_u32(bytes, 13);
  bytes += "IHDR";
  put_u32(bytes, width);
  put_u32(bytes, height);
  // The lengths are given because the text holds zero bytes, at which a plain C string would end.
  // The five bytes say 8 bits per channel, RGBA and default methods; the last four stand where the
  // checksum goes and are not computed.
  bytes += std::string("\x08\x06\x00\x00\x00", 5) + std::string(4, '\0');
  return bytes;
}

// SOI, an APP0 segment to walk past, then a baseline frame header (height before width).
std::string jpeg_of(std::uint16_t width, std::uint16_t height) {
  // The segment length 6 counts its own two bytes and the four of "JFIF". A reader has to skip by
  // that length to reach the frame header.
  std::string bytes("\xFF\xD8\xFF\xE0\x00\x06JFIF", 10);
  // The frame length 11 covers itself (2), the precision (1), height and width (4), the component
  // count (1) and one component (3).
  bytes += std::string("\xFF\xC0\x00\x0B\x08", 5);
  // Two bytes each, high byte first: for 300 by 200 they are 00 C8 and then 01 2C.
  bytes += {static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
            static_cast<char>(width >> 8), static_cast<char>(width & 0xFF)};
  bytes += std::string("\x01\x01\x11\x00\xFF\xD9", 6);
  return bytes;
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ImageCommands : public CommandFixture {
 protected:
  fs::path write_file(const fs::path& relative, const std::string& bytes) {
    const fs::path path = dir.path() / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The image library has a subfolder per process. The commands run inside the test process, so
  // its own id names the right one.
  fs::path library() const { return *port.data_dir / "images" / std::to_string(::getpid()); }

  // The library's entries, names only.
  std::vector<std::string> library_names() const {
    std::vector<std::string> names;
    std::error_code ignored;
    // With the error code overload a folder that does not exist yet gives an empty list instead of
    // an exception. The order of entries is not defined, so the tests compare lists of at most one
    // name.
    for (const auto& entry : fs::directory_iterator(library(), ignored))
      names.push_back(entry.path().filename().string());
    return names;
  }

  app::CommandAnswer import_image(const fs::path& path) {
    return call("editor_import_image_file", {{"imagePath", path.string()}}).answer;
  }

  static nlohmann::json json_of(const app::CommandAnswer& answer) {
    EXPECT_TRUE(answer) << answer.error().code;
    if (!answer) return {};
    return nlohmann::json::parse(std::get<app::JsonText>(*answer).text);
  }

  static std::string error_of(const app::CommandAnswer& answer) {
    EXPECT_FALSE(answer);
    return answer ? std::string() : answer.error().code;
  }
};

TEST_F(ImageCommands, AnImageImportsReadsBackAndExportsAsPng) {
  const std::string png = png_of(640, 480);
  const std::string digest = base::sha256_hex(png);
  const std::string id = "image-local-" + digest;

  auto imported = json_of(import_image(write_file("picked/photo.png", png)));
  EXPECT_EQ(imported, (nlohmann::json{{"assetId", id}, {"width", 640}, {"height", 480}}));
  EXPECT_EQ(read_all(library() / (digest + ".png")), png);

  auto bytes = call("editor_image_bytes", {{"assetId", id}}).answer;
  ASSERT_TRUE(bytes) << bytes.error().code;
  const auto& read = std::get<app::CommandBytes>(*bytes);
  EXPECT_EQ(std::string(read.begin(), read.end()), png);

  // An existing target is replaced whole; the extension may be written in capitals.
  const fs::path target = write_file("out/copy.PNG", std::string(5000, 'x'));
  auto exported = json_of(
      call("editor_export_image_asset", {{"assetId", id}, {"outputPath", target.string()}}).answer);
  EXPECT_EQ(exported, (nlohmann::json{{"fileSize", png.size()}}));
  EXPECT_EQ(read_all(target), png);
  // Counts the entries of the target's folder: the exported file has to be the only one.
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()),
            1)
      << "no temporary file is left beside the target";
}

TEST_F(ImageCommands, TheSameBytesUnderAnotherNameAreTheSameAssetStoredOnce) {
  const std::string jpeg = jpeg_of(300, 200);
  const std::string digest = base::sha256_hex(jpeg);

  // The long extension in capitals is accepted, and the library stores the file as ".jpg". The
  // second import therefore meets the same name and adds no file.
  auto first = json_of(import_image(write_file("a/Holiday.JPEG", jpeg)));
  EXPECT_EQ(first, (nlohmann::json{
                       {"assetId", "image-local-" + digest}, {"width", 300}, {"height", 200}}));
  auto second = json_of(import_image(write_file("b/other.jpg", jpeg)));
  EXPECT_EQ(second, first);
  EXPECT_EQ(library_names(), std::vector<std::string>{digest + ".jpg"});
}

TEST_F(ImageCommands, PickedFilesAreCheckedBeforeTheSidecarStarts) {
  fs::create_directories(dir.path() / "folder.png");
  const std::string png = png_of(1, 1);
  std::string too_large = png;
  // Only the size is wrong: the valid PNG header stays in front of the padding, one byte over the
  // limit.
  too_large.resize(kImageFileMaxBytes + 1, '\0');
  struct Case {
    std::string path;
    std::string_view code;
  };
  // A file that cannot be found is unavailable; a folder, an unknown extension or content that
  // does not match its extension is invalid. The last path holds a zero byte inside its 12
  // characters and must not be read as the existing part before it would be.
  const std::vector<Case> cases{
      {"", kEditorImageFileUnavailable},
      {(dir.path() / "missing.png").string(), kEditorImageFileUnavailable},
      {"missing-relative.png", kEditorImageFileUnavailable},
      {(dir.path() / "folder.png").string(), kEditorImageFileInvalid},
      {write_file("kind.gif", png).string(), kEditorImageFileInvalid},
      {write_file("no-extension", png).string(), kEditorImageFileInvalid},
      {write_file("png-named.jpg", png).string(), kEditorImageFileInvalid},
      {write_file("jpeg-named.png", jpeg_of(1, 1)).string(), kEditorImageFileInvalid},
      {write_file("empty.png", "").string(), kEditorImageFileSizeInvalid},
      {write_file("large.png", too_large).string(), kEditorImageFileSizeInvalid},
      {(dir.path() / std::string("cut.png\0.jpg", 12)).string(), kEditorImageFileUnavailable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(import_image(c.path)), c.code) << c.path;
  }
  // A relative path to a file that exists is refused as relative.
  const fs::path relative = fs::relative(write_file("relative.png", png), fs::current_path());
  ASSERT_TRUE(relative.is_relative());
  EXPECT_EQ(error_of(import_image(relative)), kEditorImageFileInvalid);

  EXPECT_TRUE(engine_calls().empty()) << "nothing reached the sidecar";
  EXPECT_TRUE(library_names().empty());
}

TEST_F(ImageCommands, AFileOfExactlyTheLimitIsTaken) {
  std::string largest = png_of(2, 3);
  // Grows the file to the limit itself, which is still allowed; together with the file one byte
  // larger this fixes the boundary.
  largest.resize(kImageFileMaxBytes, '\0');
  auto imported = json_of(import_image(write_file("largest.png", largest)));
  EXPECT_EQ(imported["width"], 2);
  EXPECT_EQ(imported["height"], 3);
}

TEST_F(ImageCommands, AnImageTheSidecarRefusesLeavesNoLibraryFileOfItsOwn) {
  // The signature passes the shell's check; the header does not read for the engine.
  std::string broken = png_of(1, 1);
  // Offset 12 is behind the 8-byte signature and the 4-byte chunk length, so this replaces the
  // name "IHDR" and leaves the signature whole.
  broken.replace(12, 4, "XXXX");
  EXPECT_TRUE(error_of(import_image(write_file("broken.png", broken)))
                  .starts_with("editor_image_unreadable"));
  EXPECT_TRUE(library_names().empty());
  // One logged size request shows that the refusal came from the engine and not from the check
  // before it.
  EXPECT_EQ(engine_calls(kGetImageInfo).size(), 1u);
}

TEST_F(ImageCommands, AFailedImportLeavesAFileThatWasThereBefore) {
  // The first entry has neither reply nor status, so that call is answered normally; the second
  // one fails.
  script(R"("/kelvor.sidecar.v2.ResourceService/GetImageInfo": [
      {"calls": 1},
      {"calls": 1, "status": {"code": 14, "message": "engine busy",
                              "errorDetail": {"reasonCode": "editor_engine_busy"}}}])");
  const std::string png = png_of(4, 4);
  const fs::path picked = write_file("again.png", png);
  ASSERT_TRUE(import_image(picked));
  EXPECT_TRUE(error_of(import_image(picked)).starts_with("editor_engine_busy"));
  // The second import found the file already stored, so its failure must not remove it: taking
  // back applies only to a file which that import created.
  EXPECT_EQ(library_names(), std::vector<std::string>{base::sha256_hex(png) + ".png"});
}

TEST_F(ImageCommands, ConcurrentImportsOfOneImageConverge) {
  // The first import's size request fails late: an import of the same bytes that answered
  // meanwhile must still find its file afterwards.
  script(R"("/kelvor.sidecar.v2.ResourceService/GetImageInfo": [
      {"calls": 1, "delayMs": 400, "status": {"code": 3, "message": "not now",
                                             "errorDetail": {"reasonCode": "editor_image_unreadable"}}}])");
  const std::string png = png_of(8, 8);
  const std::string name = base::sha256_hex(png) + ".png";
  app();  // made before the threads share it
  std::vector<std::future<app::CommandAnswer>> imports;
  for (int i = 0; i < 6; ++i) {
    const fs::path picked = write_file("copy-" + std::to_string(i) + ".png", png);
    // The async policy is needed: a deferred task would run only at get(), one after the other.
    // The path is captured by value because it ends with the loop pass.
    imports.push_back(
        std::async(std::launch::async, [this, picked] { return import_image(picked); }));
    // Gives the first import a head start, so that it is the one to take the single scripted
    // failure.
    if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  int succeeded = 0;
  for (auto& import : imports) {
    auto answer = import.get();
    if (answer) {
      ++succeeded;
      EXPECT_EQ(json_of(answer)["assetId"], "image-local-" + base::sha256_hex(png));
    }
  }
  // Six imports less the one scripted failure.
  EXPECT_EQ(succeeded, 5);
  EXPECT_EQ(library_names(), std::vector<std::string>{name})
      << "the file the successful imports answered with is there, and no temporary file";
}

TEST_F(ImageCommands, ADocumentImageBecomesAnAssetAndMalformedIdsSendNothing) {
  const std::string longest(128, 's');
  // Each pair has one bad part beside a good one. The colon is refused in a session id, while the
  // element id used further down contains several.
  for (const auto& [session, element] :
       std::vector<std::pair<std::string, std::string>>{{longest + "s", "image-1"},
                                                        {"", "image-1"},
                                                        {"session:1", "image-1"},
                                                        {"session-1", "page/0"},
                                                        {"session-1", ""},
                                                        {"session-1", std::string(129, 'e')},
                                                        {"session-1", ".."}}) {
    EXPECT_EQ(
        error_of(call("editor_source_image_asset", {{"sessionId", session}, {"elementId", element}})
                     .answer),
        kEditorSourceImageInvalid)
        << session << " " << element;
  }
  // Has to be checked before the session is opened, since opening it calls the engine.
  EXPECT_TRUE(engine_calls().empty()) << "the sidecar was not started";

  auto session = open_session(write_pdf("doc.pdf", 1));
  // The answer has the same form as that of an import, and its id can be read back with the
  // ordinary image command below.
  auto asset = json_of(call("editor_source_image_asset",
                            {{"sessionId", session["sessionId"]}, {"elementId", "page:0:image:1"}})
                           .answer);
  EXPECT_EQ(asset["width"], 1);
  EXPECT_EQ(asset["height"], 1);
  EXPECT_EQ(engine_calls(kExtractSourceImage).size(), 1u);
  auto bytes = call("editor_image_bytes", {{"assetId", asset["assetId"]}}).answer;
  ASSERT_TRUE(bytes) << bytes.error().code;
}

TEST_F(ImageCommands, ExportsAreCheckedAndOnlyPngAssetsAreWritten) {
  const std::string jpeg = jpeg_of(2, 2);
  auto imported = json_of(import_image(write_file("photo.jpg", jpeg)));
  const std::string jpeg_id = imported["assetId"];
  // No file stands behind this id. The path rules refuse before the asset is read, so a
  // well-formed id is enough for those cases.
  const std::string png_id = "image-local-" + std::string(64, 'a');
  struct Case {
    std::string asset_id;
    std::string output;
    std::string_view code;
  };
  // The JPEG is a stored asset with a good target path, so its format is the only reason left to
  // refuse it.
  const std::vector<Case> cases{
      {png_id, "out.png", "editor_image_export_path_must_be_absolute"},
      {png_id, (dir.path() / "out.png.txt").string(), "editor_image_export_path_must_be_png"},
      {png_id, (dir.path() / "missing" / "out.png").string(),
       "editor_image_export_directory_missing"},
      {"image-local-" + std::string(63, 'a'), (dir.path() / "out.png").string(),
       "editor_image_asset_invalid"},
      {jpeg_id, (dir.path() / "out.png").string(), kEditorImageExportFormatInvalid},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(call("editor_export_image_asset",
                            {{"assetId", c.asset_id}, {"outputPath", c.output}})
                           .answer),
              c.code)
        << c.output;
  }
  // Two of the refused cases name this path; neither may leave a file there.
  EXPECT_FALSE(fs::exists(dir.path() / "out.png"));
  EXPECT_EQ(
      error_of(
          call("editor_image_bytes", {{"assetId", "image-local-" + std::string(63, 'a')}}).answer),
      "editor_image_asset_invalid");
}

}  // namespace image_commands_test
}  // namespace wendle::commands::test

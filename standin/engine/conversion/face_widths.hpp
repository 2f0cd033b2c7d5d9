// How wide a run is set in the face a word processor on this machine finds for its family, weight
// and slant (fontconfig's best match, as LibreOffice asks for it): a document that keeps its
// pages' layout narrows the lines whose face here is wider than the PDF's, so that they stay in
// the room they have on the page.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "standin/engine/conversion/page_blocks.hpp"

namespace wendle::standin {

// The faces of one conversion, each read on first use.
class FaceWidths {
 public:
  FaceWidths();
  ~FaceWidths();
  FaceWidths(const FaceWidths&) = delete;
  FaceWidths& operator=(const FaceWidths&) = delete;

  // The run's width in points; characters its face lacks count as an em (East Asian ones) or
  // half an em.
  double width_of(const TextRun& run);

 private:
  struct Face;
  Face& face_of(const TextRun& run);

  struct Library;
  std::unique_ptr<Library> library_;
  std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<Face>> faces_;
};

}  // namespace wendle::standin

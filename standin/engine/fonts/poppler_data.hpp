// The predefined CMaps and the CID collections' characters from poppler's data files
// (poppler-data, under /usr/share/poppler), by which poppler itself reads composite fonts that
// name a predefined encoding (UniGB-UCS2-H, GBK-EUC-H, 90ms-RKSJ-H, ...) and their text. Each
// file is read once per holder and kept; a holder serves one thread at a time.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "standin/engine/fonts/cid_cmap.hpp"

namespace wendle::standin {

class PopplerData {
 public:
  // The predefined CMap `name` (Identity-H and Identity-V included), looked for under the
  // collection `collection` ("Adobe-GB1") first, then under every collection; none when no file
  // holds it or the name is not one a file can have.
  std::shared_ptr<const CidCMap> cmap(const std::string& name, const std::string& collection);

  // The character each CID of the collection stands for (0 where none), indexed by CID; none when
  // poppler's data has no such collection.
  std::shared_ptr<const std::vector<char32_t>> cid_characters(const std::string& collection);

 private:
  std::shared_ptr<const CidCMap> read_cmap(const std::string& name, const std::string& collection,
                                           int depth);

  std::map<std::string, std::shared_ptr<const CidCMap>> cmaps_;
  std::map<std::string, std::shared_ptr<const std::vector<char32_t>>> collections_;
};

}  // namespace wendle::standin

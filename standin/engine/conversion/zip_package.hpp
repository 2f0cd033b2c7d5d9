// The zip packages Word documents are (Open Packaging Conventions), written and read with
// libzip: a package is made of named parts in memory, and one part is read back out of a
// package's bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendle::standin {

struct PackagePart {
  std::string name;  // e.g. "word/document.xml"
  std::string bytes;
};

// The package of `parts`, in that order, deflated, each part dated 1 January 2000 (so that the
// same parts always give the same bytes); none when libzip fails.
std::optional<std::string> zip_package(const std::vector<PackagePart>& parts);

// The part `name` of the package `package`; none when the bytes are no zip archive or it has no
// such part.
std::optional<std::string> package_part(std::string_view package, std::string_view name);

}  // namespace wendle::standin

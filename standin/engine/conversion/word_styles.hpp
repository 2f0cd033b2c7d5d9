// The styles part (word/styles.xml) of the Word documents the engine writes, and the style
// references users import: the paragraph styles a re-flowed document uses are known by their
// roles and found in a reference by their names ("heading 1", "List Bullet", ...), whatever ids
// the reference gives them (a Word of another language names them otherwise); a role the
// reference lacks is added to it with the engine's own definition.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendle::standin {

enum class StyleRole { normal, heading1, heading2, heading3, list_bullet, list_number, table_grid };

struct WordStyles {
  std::string xml;
  std::map<StyleRole, std::string> ids;
  // The roles the reference did not have (none for the engine's own styles).
  std::vector<StyleRole> added;
};

// The engine's own styles.
WordStyles default_word_styles();

// The styles of `styles_xml`, the styles part of a reference, with what it lacks added; none
// when it is no styles part.
std::optional<WordStyles> reference_word_styles(std::string_view styles_xml);

// The styles part of the Word file `package`; none when it is no Word file or has none.
std::optional<std::string> styles_part_of(std::string_view package);

// The role's style name as Word writes it ("heading 1").
std::string_view style_role_name(StyleRole role);

}  // namespace wendle::standin

// The pictures a note (a Text annotation) is drawn with: a yellow sheet carrying the mark of its
// icon, one of the seven names viewers know for a note.
#pragma once

#include <string>
#include <string_view>

namespace wendle::standin {

// The icon a note carries when it was given none, or a name that is not one of the seven.
inline constexpr std::string_view kDefaultNoteIcon = "Note";

// Whether `icon` is one of "Note", "Comment", "Help", "Key", "Paragraph", "NewParagraph" and
// "Insert".
bool is_note_icon(std::string_view icon);

// The content of a note's appearance in its box (0 0 w h) for `icon`; a name that is not a note
// icon is drawn as the default.
std::string note_icon_content(std::string_view icon, double w, double h);

}  // namespace wendle::standin

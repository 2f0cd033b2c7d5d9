// How a re-flowed paragraph joins one of the PDF's lines to the next, as the script wants: with a
// space between words; with nothing between two CJK characters (Chinese and Japanese set no
// spaces, and a line ends wherever the width runs out); and a word broken at the line's end by a
// hyphen (a soft one, or a plain one between two lower-case letters) whole again, the hyphen
// dropped.
#pragma once

#include <string>

namespace wendle::standin {

enum class LineJoint { space, nothing, unbroken };

// `line` is the text of one line, `next` that of the line after it.
LineJoint line_joint(const std::string& line, const std::string& next);

// `line` without the hyphen it ends in (for LineJoint::unbroken).
std::string without_end_hyphen(std::string line);

}  // namespace wendle::standin

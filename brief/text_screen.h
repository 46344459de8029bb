// The brief's bytes before the TOML reader sees them. toml++ 3.3.0 misreads
// some characters beyond ASCII (U+03D7 and U+FEFF, in comments too, lead it
// into undefined behaviour), and everything a brief says is ASCII: a byte
// beyond ASCII outside a comment is refused, as is a control character other
// than tab, CR and LF anywhere; a comment may hold UTF-8, which is checked
// here and handed on as blanks, so that the reader only ever meets ASCII and
// every line and column stays where it was.
#pragma once

#include <string>
#include <string_view>

#include "brief/messages.h"

namespace brief::detail {

// `text` with the characters beyond ASCII in its comments blanked; a refusal
// names the line and column (in bytes, from 1) of the first bad byte.
std::string screened_text(std::string_view text, const Messages& messages);

}  // namespace brief::detail

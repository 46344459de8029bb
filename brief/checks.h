// The values of a brief against its rules: the octave bands, the scoring
// bands among them, the target per band, the catalogue's size, names and
// coefficients. Every number is taken in single precision, as the search
// uses it, before its range is checked.
#pragma once

#include "brief/brief.h"
#include "brief/document.h"
#include "brief/messages.h"

namespace brief::detail {

// The brief that `document` describes (without its text, and without a
// catalogue where it lists none); the first value that breaks a rule is refused.
Brief checked_brief(const Document& document, const Messages& messages);

}  // namespace brief::detail

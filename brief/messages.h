// The words of a brief's refusals, one form for all of them:
// "<file>:<line>: <key>: <reason>", "<file>: <key>: <reason>" where the brief
// gives no line, and "<file>:<line>:<column>: <reason>" for a fault of the text.
#pragma once

#include <string>
#include <string_view>

namespace brief::detail {

// The key of the target's times, as messages name it.
inline constexpr std::string_view time_key = "target.time";

class Messages {
 public:
  explicit Messages(std::string_view file) : file_(file) {}
  // Ends the read with the refusal of `key`; line 0 is no line.
  [[noreturn]] void refuse(int line, std::string_view key, std::string_view reason) const;
  // Ends the read with a fault of the text at a line and column.
  [[noreturn]] void refuse_text(int line, int column, std::string_view reason) const;

 private:
  std::string file_;
};

// A string of the brief as a message shows it: in double quotes, a quote,
// a backslash, a control character or a byte beyond ASCII escaped.
std::string quoted(std::string_view text);

}  // namespace brief::detail

/*
 * Appends pieces of text to one fixed buffer. Numbers, quotes and record prefixes all pass through
 * the string_view add, which alone checks the capacity and silently drops what does not fit.
 */
#include "record_io/message.h"

#include <charconv>

namespace rio::detail {

Message& Message::add(std::string_view text) {
  for (char c : text) {
    if (static_cast<std::size_t>(length_) == capacity) break;
    text_[length_++] = c;
  }
  return *this;
}

Message& Message::add(std::int64_t number) {
  char digits[24];
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room.
  auto result = std::to_chars(digits, digits + sizeof digits, number);
  return add(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

Message& Message::shortened(std::string_view value) {
  // A whole value of hundreds of characters would bury the message.
  constexpr std::size_t shown = 40;
  // 40 characters stay whole; 41 become the first 40 and "...".
  if (value.size() <= shown) return add(value);
  return add(value.substr(0, shown)).add("...");
}

Message& Message::quoted(std::string_view value) { return add("\"").shortened(value).add("\""); }

Message& Message::record(std::int64_t number) {
  if (number > 0) add("record ").add(number).add(": ");
  return *this;
}

}  // namespace rio::detail

// A short text built in a fixed buffer, for the messages of the fatal error
// report. Nothing is allocated, so it can be used on every error path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rio::detail {

class Message {
 public:
  Message& add(std::string_view text);
  Message& add(std::int64_t number);
  // The value as the file holds it, in double quotes, shortened when long.
  Message& quoted(std::string_view value);
  // The same without the quotes.
  Message& shortened(std::string_view value);
  // "record 17: " when the record number is known.
  Message& record(std::int64_t number);

  std::string_view view() const { return {text_, static_cast<std::size_t>(length_)}; }

  static constexpr std::size_t capacity = 1024;

 private:
  char text_[capacity];
  int length_ = 0;
};

}  // namespace rio::detail

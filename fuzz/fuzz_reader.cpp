// The free-form reader on arbitrary bytes: the first bytes are a script of
// read statements (item count and item types), the rest is the file.
#include <cstddef>
#include <cstdint>

#include "harness.h"
#include "record_io/record_io.h"

namespace {

constexpr std::size_t script_length = 8;

void run_script(const std::uint8_t* script, std::size_t statements) {
  rio::open_unit(9, "c:\\sonwi\\sonw11.txt");
  for (std::size_t s = 0; s < statements; ++s) {
    const unsigned items = script[s] & 7u;
    const unsigned types = script[s] >> 3;
    rio::begin_read(9);
    for (unsigned i = 0; i < items; ++i) {
      if ((types >> (i % 5)) & 1u) {
        float value = 0.0f;
        rio::get_real(value);
      } else {
        std::int32_t value = 0;
        rio::get_integer(value);
      }
    }
    rio::end_read();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t statements = size < script_length ? size : script_length;
  fuzz::begin_run();
  fuzz::write_file("sonwi/sonw11.txt", data + statements, size - statements);
  if (sigsetjmp(fuzz::landing, 1) == 0) {
    // Run the script twice over, so that reads go on past where one pass ends.
    run_script(data, statements);
    run_script(data, statements);
  }
  fuzz::end_run();
  return 0;
}

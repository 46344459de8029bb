// The layout writer on arbitrary layout strings and items: the input up to
// the first NUL byte is the layout, each later byte picks the next item.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "harness.h"
#include "record_io/record_io.h"

namespace {

// Items are drawn from small pools so that the interesting values (zero, the
// extremes, values that round up into a new digit) come up often.
constexpr std::int32_t integers[] = {0, 1, -1, 7, -12, 123, 99999, -123456, 2147483647,
                                     -2147483647 - 1};
constexpr float reals[] = {0.0f, -0.0f, 0.5f, 0.9996f, 1.0f, -8.0f, 3.0e-5f, 1234566.5f,
                           9.999999f, 1.0e-45f, 3.4028235e38f, -2.5e10f, 0.01f};
constexpr std::string_view texts[] = {"", "NODES", "ELEMENTS", "a", " x "};

void put_item(std::uint8_t pick) {
  const unsigned value = pick >> 2;
  switch (pick & 3u) {
    case 0: rio::put_integer(integers[value % std::size(integers)]); break;
    case 1: rio::put_real(reals[value % std::size(reals)]); break;
    default: rio::put_text(texts[value % std::size(texts)]); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t layout_size = nul ? static_cast<std::size_t>(nul - data) : size;
  const std::string_view layout(reinterpret_cast<const char*>(data), layout_size);
  const std::uint8_t* picks = nul ? nul + 1 : data + size;
  const std::uint8_t* end = data + size;

  fuzz::begin_run();
  if (sigsetjmp(fuzz::landing, 1) == 0) {
    rio::open_unit(7, "c:\\model4.cmd");
    rio::begin_write(7, layout);
    for (const std::uint8_t* p = picks; p < end && p < picks + 64; ++p) put_item(*p);
    rio::end_write();
    // The same layout once more without items: the part before the first
    // data descriptor is written on its own.
    rio::begin_write(7, layout);
    rio::end_write();
  }
  fuzz::end_run();
  return 0;
}

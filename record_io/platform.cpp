// Which system calls the library makes: the host's, unless a test replaced them.
#include "record_io/platform.h"

namespace rio::platform {
namespace {

const Calls* replaced = nullptr;

}  // namespace

const Calls& calls() { return replaced != nullptr ? *replaced : native_calls(); }

void replace_calls(const Calls* replacement) { replaced = replacement; }

}  // namespace rio::platform

// Shared scaffolding of the fuzz targets: a scratch folder to run in, and a
// way back from the fatal error report without ending the fuzzing process.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

// Moves into a scratch folder of this process's own (once) and silences the
// console and the error report.
void enter_scratch_folder();

// Writes `data` to the host file behind `path` in the scratch folder,
// creating its folder.
void write_file(std::string_view host_path, const std::uint8_t* data, std::size_t size);

// Where a fatal report jumps back to. Arm with sigsetjmp(fuzz::landing, 1)
// before running the code under test; a report lands there with value 1.
extern sigjmp_buf landing;

// Installs the exit hook that jumps to `landing` and resets the library.
void begin_run();
// Ends the run: closes whatever is still open, resets the library.
void end_run();

}  // namespace fuzz

// Linked into every test program of the Windows build.
#include <fcntl.h>
#include <stdlib.h>

#include "record_io/record_io.h"

namespace {

const bool set_up = [] {
  // The stages that the tests call in process find the programs' paths in
  // the working folder (the test's scratch folder) as on POSIX hosts, so
  // that tests running side by side never share drive C:. The built
  // programs, which run_program starts, keep the real paths.
  rio::map_drives_to_working_folder(true);
  // Files the tests open themselves hold bytes, as on POSIX hosts.
  _fmode = _O_BINARY;
  return true;
}();

}  // namespace

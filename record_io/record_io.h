// record_io: the record input/output library under hallmesh and treatsel.
//
// A program names a file by a unit number connected with open_unit; the
// console is a unit of its own that is always connected to standard output.
// Output and input go one statement at a time:
//
//   begin_write(unit)            free-form record(s)
//   begin_write(unit, layout)    records laid out by a layout string
//     put_integer / put_real / put_text ... for each item, in order
//   end_write()
//
//   begin_read(unit)
//     get_integer / get_real ... for each item, in order
//   end_read()
//
// Every error (open, write, read, a trapped floating-point fault) ends the run
// with the fatal error report on standard error, closes every unit with all
// its records and exits with status 1. Nothing is returned to the caller. A
// record that the error interrupted in the middle of its statement is not
// written; every record finished before it is.
//
// Statements do not nest: a statement still in progress when the next one
// begins (or when the run ends) is ended first, as its end call would have.
//
// Single-threaded, one statement in progress at a time, one context; nothing
// is allocated per record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rio {

// The reserved unit number of the console (standard output). Never opened or
// closed by a program.
inline constexpr std::int32_t console_unit = -1;

// At most this many file units are connected at once, besides the console.
inline constexpr int max_file_units = 61;

// Size of each file unit's output buffer, in bytes.
inline constexpr int output_buffer_size = 1024;

// The longest value, in characters, that the free-form reader keeps.
inline constexpr int max_value_length = 519;

// ---- units --------------------------------------------------------------

// How a path names its file.
enum class PathKind : std::uint8_t {
  system,  // a path of the system, such as "c:\sonwi\sonw11.txt", taken by host_path's rule
  typed    // a path a user typed (on a command line): the host's path as it is, in UTF-8
};

// Connects `unit` to the file at `path` (by default a path of the system; see
// host_path). A missing file is created empty; an existing file is opened
// unchanged, read-write, else read-only, else write-only, without a lock. A
// unit that is already connected is closed first, with all its records.
// Reports name the path as given.
void open_unit(std::int32_t unit, std::string_view path, PathKind kind = PathKind::system);

// Writes out the unit's pending output and closes the file. Does nothing for
// a unit that is not connected.
void close_unit(std::int32_t unit);

// ---- writing ------------------------------------------------------------

void begin_write(std::int32_t unit);
void begin_write(std::int32_t unit, std::string_view layout);
void put_integer(std::int32_t value);
void put_real(float value);
// The text item with its exact length: leading and trailing blanks count.
void put_text(std::string_view text);
void end_write();

// ---- reading ------------------------------------------------------------

void begin_read(std::int32_t unit);
// Each stores the next value into the item, or leaves it unchanged (a null
// value, or an item after a slash).
void get_integer(std::int32_t& item);
void get_real(float& item);
void end_read();

// ---- the run ------------------------------------------------------------

// Closes every connected file unit with all its records, then ends the last
// console line. Runs once as a program ends, normally or after a fatal error;
// calling it again does nothing more.
void end_run();

// Sets up a run: enables the traps for invalid operation, division by zero
// and overflow, and catches them to give the fatal error report.
void start_run();

// Standard error for a progress line that a long computation keeps up to
// date: whether it is a terminal, and text shown there as it is (no record;
// a failure is passed over, as a line nobody can see is worth no error).
bool error_output_is_terminal();
void show_on_error_output(std::string_view text);

// Which of the traps of a run (FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW) are
// enabled in the calling thread.
int enabled_traps();

// While it lives, every floating-point trap of the calling thread is masked
// (faults give infinities and NaNs) and the exception flags start clear; its
// end puts the thread's traps back as they were.
class MaskedTraps {
 public:
  MaskedTraps();
  ~MaskedTraps();
  MaskedTraps(const MaskedTraps&) = delete;
  MaskedTraps& operator=(const MaskedTraps&) = delete;

 private:
  alignas(16) unsigned char saved_[128];  // the host's floating-point environment
};

// Ends a normal run: end_run(), then returns the exit status 0 for main.
int finish_run();

// Statement contexts of the fatal error report.
enum class Statement { open, close, write, read };

// Error numbers of the fatal error report ("run-time error F6xxx").
namespace err {
// OPEN
inline constexpr int cannot_open = 6401;    // no access mode worked, or no such folder
inline constexpr int too_many_units = 6402; // a 62nd file unit
inline constexpr int unit_not_open = 6403;  // a statement on a unit nobody connected
// WRITE
inline constexpr int cannot_write = 6501;    // cut or write refused (read-only, disk full, ...)
inline constexpr int bad_layout = 6502;      // a layout string that is not well formed
inline constexpr int item_mismatch = 6503;   // an item whose type does not suit its descriptor
inline constexpr int no_statement = 6504;    // an item given or asked for outside a statement
// READ
inline constexpr int end_of_file = 6601;
inline constexpr int bad_integer = 6602;
inline constexpr int bad_real = 6603;
inline constexpr int out_of_range = 6604;
inline constexpr int zero_repeat = 6605;
inline constexpr int two_repeats = 6606;
inline constexpr int value_too_long = 6607;
inline constexpr int cannot_read = 6608;     // the system refused the read
inline constexpr int bad_repeat = 6609;      // a repeat count that is not a whole number
inline constexpr int input_limit = 6701;     // the data read exceed what the program can hold
// The run itself
inline constexpr int out_of_memory = 6700;   // an allocation the system refused
}  // namespace err

// Floating-point fault numbers of the report ("run-time error M61xx: MATH").
namespace math_err {
inline constexpr int invalid = 6101;
inline constexpr int divide_by_zero = 6103;
inline constexpr int overflow = 6104;
}  // namespace math_err

// Ends the run with the fatal error report of a statement on `unit`:
//   CR LF
//   "run-time error F<number>: <STATEMENT>(<path>)" CR LF
//   "- <message>" CR LF
// then end_run() and exit status 1. Programs use it with Statement::read for
// input that the reader took but the program cannot hold (err::input_limit).
[[noreturn]] void fatal(Statement statement, std::int32_t unit, int number,
                        std::string_view message);

// Ends the run with the report of an allocation the system refused:
//   CR LF, "run-time error F6700: MEMORY" CR LF, "- <message>" CR LF
// then end_run() (every record written so far stays whole) and exit status 1.
[[noreturn]] void fatal_out_of_memory();

// Ends the run with the arithmetic-fault report for `number` (a math_err).
[[noreturn]] void fatal_math(int number);

// A note that the arithmetic-fault report adds to its message, after a
// comma: where the program was (treatplan names the seat's file). Empty, the
// default, adds nothing. At most 255 characters are kept.
void set_math_fault_note(std::string_view note);

// The record number (1 = first line of the file) at which the last value
// taken from `unit` began, for programs' own messages about that value;
// 0 when nothing has been read yet.
std::int64_t last_record_number(std::int32_t unit);

// ---- folders ------------------------------------------------------------

// The entries of a folder, for a program that looks for files.
struct FolderListing {
  std::vector<std::string> names;  // in the host's order, "." and ".." left out
  int error = 0;                   // 0 when listed to its end; else an errno (ENOENT: no such folder)
};
FolderListing list_folder(std::string_view path, PathKind kind = PathKind::system);

// The system's reason for an errno, as the reports give it.
std::string_view reason_of(int error);

// ---- paths ------------------------------------------------------------

// The host path that stands for a path of the system. On Windows it is the
// path as written: "c:\sonwi\sonw11.txt" is that file on drive C:. On POSIX
// hosts the drive letter and its colon are dropped and backslashes become
// slashes, so the working directory stands for the root of the drive
// ("c:\sonwi\sonw11.txt" is "sonwi/sonw11.txt"). Case is kept. Returns the number of characters written
// to `out` (at most `capacity` - 1, and terminated), or -1 when it does not fit.
int host_path(std::string_view path, char* out, int capacity);

// From now on the working directory stands for the root of drive C: on every
// host (on POSIX hosts it always does), or, `on` false, on Windows the paths
// are the host's as written again.
void map_drives_to_working_folder(bool on);

// -C DIR, as `make -C` and `git -C` take it: the program goes on as if started
// in `folder` (UTF-8; relative to the working directory), and that folder
// stands for the root of drive C: on every host, so that the fixed paths and
// the relative paths typed on the command line both resolve under it. Empty
// when the program now runs there; else why it does not, naming the folder
// (there is none by that name, it is not a folder, it cannot be entered), and
// the working directory is as it was.
std::string run_in_folder(std::string_view folder);

}  // namespace rio

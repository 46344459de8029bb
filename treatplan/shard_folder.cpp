/*
 * Keeps a band run's finished shards on disk, so that a later run over the same folder can count
 * them without walking them again. The constructor settles whose folder it is, by comparing
 * inputs.txt or writing it, and derives the fingerprint line from the same text. load() reads the
 * shard files into the total, demanding that line at the head of each, and keep() puts it before
 * each one it writes. The constructor and load() end the run through stop(), while keep() returns
 * false and holds the message for error(). load() takes no lock and belongs before the first
 * keep(), which relies on its clearing of stale parts.
 */
#include "treatplan/shard_folder.h"

#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "digest/sha256.h"
#include "record_io/whole_file.h"
#include "search/band_hall_bytes.h"
#include "treatplan/driver.h"

namespace treatplan {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view inputs_name = "inputs.txt";
constexpr std::string_view inputs_heading = "treatplan shards";
constexpr std::string_view shard_prefix = "shard-", shard_suffix = ".txt", part_suffix = ".part";

// Strings here hold paths as UTF-8; going through u8string keeps that encoding on a host whose
// narrow strings use another, such as Windows.
fs::path host_path(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string text_of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// "key value" per line after the heading.
std::map<std::string, std::string> fields_of(std::string_view text) {
  std::map<std::string, std::string> fields;
  const std::vector<std::string_view> lines = rio::records_in(text);
  // A text without the heading yields no fields, so differences() finds each one missing and the
  // folder is refused.
  if (lines.empty() || lines.front() != inputs_heading) return fields;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t space = lines[i].find(' ');
    // The value is all that follows the first space and may hold spaces itself: "depth 3 (64
    // shards)" gives the key depth and the value "3 (64 shards)". A line without a space is passed
    // over.
    if (space != std::string_view::npos) fields[std::string(lines[i].substr(0, space))] = lines[i].substr(space + 1);
  }
  return fields;
}

// Serves both the writing of inputs.txt and the comparison with it, which is on equal text, so new
// wording here would make existing folders count as of another depth.
std::string depth_field(const search::ShardLayout& layout) {
  return std::to_string(layout.levels) + " (" + std::to_string(layout.count) + " shards)";
}

// What differs between the inputs of DIR and this run's, in words; empty
// where nothing does.
std::string differences(const std::map<std::string, std::string>& there, const ShardInputs& here) {
  std::string words;
  const auto add = [&](const std::string& what) { words += (words.empty() ? "" : ", ") + what; };
  const auto field = [&](const char* key) {
    const auto at = there.find(key);
    return at == there.end() ? std::string("(none)") : at->second;
  };
  if (field("brief") != here.brief) add("another brief");
  if (field("seats") != here.seats) add("other seats");
  if (field("depth") != depth_field(here.layout))
    add("another shard depth (" + field("depth") + " there, " + depth_field(here.layout) + " here)");
  if (field("version") != here.version) add("another version (" + field("version") + " there, " + here.version + " here)");
  return words;
}

// The shard index of a file name shard-<n>.txt, or -1.
std::int64_t shard_index_of(std::string_view name) {
  // The prefix ends in '-' and the suffix begins with '.', so the two cannot overlap and the
  // length below cannot wrap: shard-12.txt has 12 characters, and taking off 6 and 4 leaves 2
  // digits.
  if (!name.starts_with(shard_prefix) || !name.ends_with(shard_suffix)) return -1;
  const std::string_view digits = name.substr(shard_prefix.size(), name.size() - shard_prefix.size() - shard_suffix.size());
  // Refusing leading zeros gives each index one name: shard-7.txt counts, shard-07.txt does not.
  // Ten digits fit in 64 bits but may exceed 32, so a caller must check the range before
  // narrowing.
  if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return -1;
  std::int64_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = 10 * n + (c - '0');
  }
  return n;
}

}  // namespace

ShardInputs shard_inputs(const brief::Brief& brief, const search::BandHall& hall) {
  ShardInputs inputs;
  inputs.brief = digest::sha256_hex(brief.text);
  inputs.seats = digest::sha256_hex(search::seat_bytes(hall));
  inputs.layout = search::shard_layout(hall);
  inputs.version = HALL_VERSION;
  int positions[search::max_free];
  inputs.digits = search::free_positions(hall, positions);
  return inputs;
}

std::string inputs_text(const ShardInputs& inputs) {
  // The fingerprint is the digest of this exact text, so a change of its wording or order makes
  // load() refuse shard files written before.
  return std::string(inputs_heading) + "\nbrief " + inputs.brief + "\nseats " + inputs.seats + "\ndepth " +
         depth_field(inputs.layout) + "\nversion " + inputs.version + "\n";
}

ShardFolder::ShardFolder(std::string dir, const ShardInputs& inputs)
    : dir_(std::move(dir)), inputs_(inputs),
      fingerprint_line_("inputs " + digest::sha256_hex(inputs_text(inputs)) + "\n") {
  const std::string named = "the shards folder " + dir_;
  std::error_code error;
  const fs::file_status status = fs::status(host_path(dir_), error);
  if (status.type() == fs::file_type::not_found) {
    // A missing folder may set error too, hence the test for not_found comes first.
    // create_directory returns false without an error when the folder has appeared meanwhile, and
    // that is accepted.
    if (!fs::create_directory(host_path(dir_), error) && error) stop("cannot make " + named + ": " + error.message());
  } else if (error) {
    stop("cannot reach " + named + ": " + error.message());
  } else if (!fs::is_directory(status)) {
    stop(named + " is not a folder");
  }
  const std::string inputs_path = text_of(host_path(dir_) / inputs_name);
  const rio::FileText there = rio::read_host_file(inputs_path, 1 << 16);
  if (there.error == 0) {
    if (const std::string what = differences(fields_of(there.text), inputs_); !what.empty())
      stop(named + " holds the shards of other inputs: " + what + "; name another folder, or empty this one");
    return;
  }
  if (there.error != ENOENT)
    stop("cannot read " + shown(std::string(inputs_name)) + ": " + std::string(rio::error_reason(there.error)));
  // Without inputs.txt, shard files already there could be of any run, so they are refused before
  // a new inputs.txt would claim them. Files of other names do not matter.
  const rio::FolderListing listing = rio::list_folder(dir_, rio::PathKind::typed);
  for (const std::string& name : listing.names)
    if (shard_index_of(name) >= 0)
      stop(named + " holds shards but no " + std::string(inputs_name) + " to say of what; name another folder, or empty this one");
  if (const rio::Replaced done = rio::replace_host_file(inputs_path, inputs_text(inputs_)); done.error != 0)
    stop("cannot write " + shown(std::string(inputs_name)) + ": " + done.step + ": " + std::string(rio::error_reason(done.error)));
}

std::string ShardFolder::shard_path(std::uint32_t index) const {
  return text_of(host_path(dir_) / host_path(std::string(shard_prefix) + std::to_string(index) + std::string(shard_suffix)));
}

std::string ShardFolder::shown(const std::string& name) const {
  return dir_ + (dir_.ends_with('/') || dir_.ends_with('\\') ? "" : "/") + name;
}

void ShardFolder::load(const search::ShardLayout& layout, search::ShardTotal& total, std::vector<bool>& done) {
  const rio::FolderListing listing = rio::list_folder(dir_, rio::PathKind::typed);
  if (listing.error != 0)
    stop("cannot list the shards folder " + dir_ + ": " + std::string(rio::reason_of(listing.error)));
  std::set<std::string> parted;
  for (const std::string& name : listing.names) {
    if (name.ends_with(part_suffix)) {
      // <file>.<host>.<pid>.part: the file's name is all before the host.
      const std::size_t pid = name.rfind('.', name.size() - part_suffix.size() - 1);
      // For shard-7.txt.nodeA.4021.part, pid is the dot before 4021 and host the dot before nodeA,
      // which leaves shard-7.txt. The test for 0 keeps pid - 1 from wrapping.
      const std::size_t host = pid == std::string::npos || pid == 0 ? std::string::npos : name.rfind('.', pid - 1);
      if (host != std::string::npos) parted.insert(name.substr(0, host));
      continue;
    }
    const std::int64_t index = shard_index_of(name);
    if (index < 0) continue;
    const std::string refused = shown(name) + " is not a whole shard of this run's inputs; remove it";
    // Compared in 64 bits, before the index is narrowed: 4294967296 would otherwise become 0. done
    // must have an entry for every index below count.
    if (index >= std::int64_t(layout.count)) stop(refused);
    const rio::FileText file = rio::read_host_file(shard_path(std::uint32_t(index)));
    if (file.error != 0) stop("cannot read " + shown(name) + ": " + std::string(rio::error_reason(file.error)));
    if (!file.text.starts_with(fingerprint_line_)) stop(refused);
    const std::optional<search::BandShard> shard =
        search::read_shard_text(std::string_view(file.text).substr(fingerprint_line_.size()), inputs_.digits);
    // The index inside must agree with the name: shard-3.txt copied to shard-4.txt would otherwise
    // add shard 3 twice and mark shard 4 as done.
    if (!shard || shard->index != std::uint32_t(index)) stop(refused);
    total.add(*shard);
    done[std::size_t(index)] = true;
    ++loaded_;
  }
  // Removal waits until every shard has been accepted, so a refused folder keeps its parts. The
  // set names each file once, however many parts it left.
  for (const std::string& name : parted) rio::remove_stale_parts(text_of(host_path(dir_) / host_path(name)));
}

bool ShardFolder::keep(const search::BandShard& shard) {
  // The text is made before the lock is taken, so that threads format side by side and only the
  // writes queue.
  const std::string text = fingerprint_line_ + search::shard_text(shard, inputs_.digits);
  const std::lock_guard<std::mutex> hold(lock_);
  // The first failure sticks: later calls write nothing and return false, and error() goes on
  // giving the original reason.
  if (!error_.empty()) return false;
  // load() removed the stale parts of the whole folder once.
  if (const rio::Replaced done = rio::replace_host_file(shard_path(shard.index), text, false); done.error != 0) {
    error_ = "cannot write the shard " + shown(std::string(shard_prefix) + std::to_string(shard.index) +
                                              std::string(shard_suffix)) +
             ": " + done.step + ": " + std::string(rio::error_reason(done.error));
    return false;
  }
  return true;
}

std::string ShardFolder::error() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return error_;
}

}  // namespace treatplan

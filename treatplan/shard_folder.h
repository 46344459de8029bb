// The folder of a band run's finished shards (--shards DIR): each shard's
// result written whole as it is finished (into a part, then renamed), with
// the fingerprint of the run's inputs, so that a run stopped for any reason
// is taken up again where it stood by a run with the same DIR, which passes
// over the shards there and ends with the plan of a run never stopped.
//
// DIR/inputs.txt names the inputs the shards are of: the brief's digest,
// the seats' (what the search reads of them: surfaces, areas, codes and
// every seat's arrivals), the shard depth and the program's version. A run
// of other inputs refuses the folder, naming what differs.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "brief/brief.h"
#include "search/bands.h"
#include "search/shards.h"

namespace treatplan {

struct ShardInputs {
  std::string brief, seats;  // SHA-256, hexadecimal
  search::ShardLayout layout;
  std::string version;
  int digits = 0;  // free surfaces
};
ShardInputs shard_inputs(const brief::Brief& brief, const search::BandHall& hall);

// inputs.txt's text, whose digest every shard file carries.
std::string inputs_text(const ShardInputs& inputs);

class ShardFolder final : public search::ShardKeeper {
 public:
  // Takes DIR (as typed) for these inputs, making it where there is none
  // (its parent must be there). A folder of other inputs, or one that
  // cannot be made, read or written, ends the run naming it, before the
  // search.
  ShardFolder(std::string dir, const ShardInputs& inputs);

  // Every shard file of DIR; one that is not a whole shard of these inputs
  // ends the run naming it. Parts that gone runs of this host left are
  // removed.
  void load(const search::ShardLayout& layout, search::ShardTotal& total, std::vector<bool>& done) override;
  // Writes the shard's file; false when it cannot (error() says why).
  bool keep(const search::BandShard& shard) override;
  std::string error() const;

  // How many shards load() found, and keep() wrote.
  std::uint32_t loaded() const { return loaded_; }

 private:
  std::string shard_path(std::uint32_t index) const;  // the host's path
  std::string shown(const std::string& name) const;   // DIR/name as messages show it

  std::string dir_;
  ShardInputs inputs_;
  std::string fingerprint_line_;
  mutable std::mutex lock_;
  std::string error_;
  std::uint32_t loaded_ = 0;
};

}  // namespace treatplan

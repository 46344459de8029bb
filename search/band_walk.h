// One worker of the band search: the depth-first walk over the free digits
// of its chunks, the subtrees passed over, the leaves scored literally, and
// what it found (winners, front, the first fault).
#pragma once

#include <cstdint>
#include <memory>

#include "search/band_plan.h"
#include "search/band_tables.h"
#include "search/band_windows.h"
#include "search/best.h"
#include "search/bands.h"
#include "search/front.h"
#include "search/known_pairs.h"
#include "search/runner.h"
#include "search/targets.h"

namespace search {

using BandFront = Front<BandChoice>;

using BandFrontSink = FrontSink<BandChoice>;

struct BandFound {
  Best<BandChoice> definition, clarity;
  BandFault fault;  // the one met first
  BandCounts counts;
};
void merge(BandFound& into, const BandFound& other);

// Where set, the accepted leaves that a known pair beats are passed over
// (band_tables.h, known_pairs.h).
struct BandPassOver {
  const BandTableModel* model = nullptr;
  KnownPairs* known = nullptr;
};

// One worker's walk over the chunks it is handed (see runner.h).
class BandWalker final : public ChunkWalker<BandFault> {
 public:
  // The windows and tables through `kernels`, a target's.
  BandWalker(const BandHall& hall, const BandPlan& plan, const BandWindows& windows, const TableKernels& kernels,
             int chunk_levels, int front_capacity, BandFrontSink& sink, const BandPassOver& pass_over = {});
  void walk(std::uint32_t chunk, const BandFault& known) override;
  const BandFault& first_fault() const override { return found_.fault; }
  void finish() override;  // hands over the front
  const BandFound& found() const { return found_; }
  // Whether walk() lets the chunk go: all of it comes after `known`.
  bool lets_go(std::uint32_t chunk, const BandFault& known) const;
  // After a chunk's walk: hands over its front and gives what it found,
  // which then starts again from nothing.
  BandFound end_chunk();

 private:
  void expand(int depth, int lane);
  void leaves(const ChildWindows& windows);
  std::uint32_t literal_verdicts(std::uint32_t lanes, std::uint32_t& faulted);
  std::uint32_t beaten_leaves(std::uint32_t accepted);
  void contract(int depth, int lane, int seat);
  void ensure_children(int depth, int seat);
  void new_node(int depth, int lane);
  void score(const Digits& digits);
  void note_fault(int seat, int band);

  const BandHall& hall_;
  const BandPlan& plan_;
  const BandWindows& windows_;
  WindowKernel judge_ = nullptr;
  int chunk_levels_ = 0;
  BandFrontSink& sink_;
  KnownPairs* known_ = nullptr;
  const BandTableModel* model_ = nullptr;  // where passing over
  ContractKernel contract_ = nullptr;
  LeafJudgeKernel judge_seat_ = nullptr;
  // Per depth 1..F, per seat: the tables of the K children of the node
  // walked at the depth above, [entry][track][lane].
  std::vector<std::vector<double>> tables_;
  std::vector<std::vector<std::size_t>> table_at_;  // per depth, per seat: where its table starts
  // Per depth: the lane of the node walked there, and the seats whose
  // children's tables (at the depth below) are that node's: worked out only
  // when a leaf below needs the seat.
  std::vector<int> lane_;
  std::vector<std::uint64_t> ready_;
  int first_seat_ = 0;  // the seat that beat the last leaves, judged first
  // The leading digits of the chunk walked last, by depth, and the deepest
  // of its nodes whose tables still stand.
  Digits path_{};
  int reached_ = -1;
  std::vector<ChildSums> children_;  // per depth: the children's of the node walked there
  Digits digit_{};  // by free digit
  bool any_scores_ = false;
  std::unique_ptr<ArrivalReals> work_;
  BandFront front_;
  BandFound found_;
};

}  // namespace search

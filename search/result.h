// What a search over many seats finds, and how it is put together from what
// its workers found: the fault alone where one was met, the overflow alone
// where the front outgrew its capacity, else the two winners and the front.
#pragma once

#include <optional>
#include <vector>

#include "hallfiles/criteria_range.h"
#include "search/best.h"
#include "search/front.h"

namespace search {

template <class Entry, class Fault>
struct SearchResult {
  // The highest worst definition above 0.0 and the lowest worst clarity
  // below 50.0, replaced on strict improvement of those starting values;
  // each the first met among equals. Empty when nothing beat the start.
  std::optional<Entry> definition, clarity;
  // Every accepted assignment that no other beats on both counts, one per
  // distinct pair of worst values (the first met), in descending worst
  // definition.
  std::vector<Entry> front;
  bool front_overflow = false;  // the front outgrew its capacity; then nothing else is set
  Fault fault;                  // the first met; when found, nothing else is set
  friend bool operator==(const SearchResult&, const SearchResult&) = default;
};

// The result from the merged finds of the workers. The winners' entries are
// made by entry_of_definition and entry_of_clarity from their bests, only
// where they beat the starting values.
template <class Entry, class Fault, class Key, class DefinitionEntry, class ClarityEntry>
SearchResult<Entry, Fault> assemble_result(bool fault_found, const Fault& fault, const SharedFront<Entry>& front,
                                           int capacity, const Best<Key>& definition, const Best<Key>& clarity,
                                           DefinitionEntry entry_of_definition, ClarityEntry entry_of_clarity) {
  SearchResult<Entry, Fault> result;
  if (fault_found) {
    result.fault = fault;
    return result;
  }
  std::vector<Entry> entries = front.front().entries();
  if (front.overflow() || entries.size() > std::size_t(capacity)) {
    result.front_overflow = true;
    return result;
  }
  if (definition.found && definition.value > hallfiles::starting_definition) result.definition = entry_of_definition(definition);
  if (clarity.found && clarity.value < hallfiles::starting_clarity) result.clarity = entry_of_clarity(clarity);
  result.front = std::move(entries);
  return result;
}

}  // namespace search

#include "treatplan_mpi/cluster.h"

#include <mpi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "search/band_hall_bytes.h"
#include "search/bands.h"
#include "search/shards.h"

namespace treatplan_mpi {
namespace {

// Requests go to rank 0 with one tag, in the order each rank sends them
// (MPI keeps that order between two ranks); answers come back with another.
constexpr int request_tag = 1, answer_tag = 2;
enum Request : char {
  take_shard = 'T',    // the next shard, please
  shard_result = 'R',  // a shard walked whole: its text (shard_text) follows
  rank_done = 'D',     // this rank's search has ended: every result is sent
};

// How long rank 0's dispatcher waits between looks for a request, so that it
// takes no core from the workers of its rank; far below a shard's walk.
constexpr auto dispatcher_pause = std::chrono::microseconds(100);

TakeHook take_hook = nullptr;
int world_size = 1;

// Where rank 0 stands, for how its end ends the job.
enum class Phase {
  reading,    // the others wait for the hall
  searching,  // the others ask for shards: ending now ends the job at once
  sent,       // the others end by themselves
  ended,
};
Phase phase = Phase::ended;

void send_bytes(std::string_view bytes, int to, int tag) {
  MPI_Send(bytes.data(), int(bytes.size()), MPI_BYTE, to, tag, MPI_COMM_WORLD);
}

std::string receive_bytes(int from, int tag, int* source = nullptr) {
  MPI_Status status;
  MPI_Probe(from, tag, MPI_COMM_WORLD, &status);
  int count = 0;
  MPI_Get_count(&status, MPI_BYTE, &count);
  std::string bytes(std::size_t(count), '\0');
  MPI_Recv(bytes.data(), count, MPI_BYTE, status.MPI_SOURCE, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  if (source) *source = status.MPI_SOURCE;
  return bytes;
}

// The hall's bytes go after a header: their size (-1: nothing to search)
// and the workers of each rank (0: its hardware threads).
void broadcast_header(std::int64_t (&header)[2]) { MPI_Bcast(header, 2, MPI_INT64_T, 0, MPI_COMM_WORLD); }

[[noreturn]] void internal_error(const char* what) {
  std::fprintf(stderr, "treatplan: internal error: %s\n", what);
  MPI_Abort(MPI_COMM_WORLD, 1);
  std::abort();
}

void put_u32(std::string& bytes, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes += char((v >> (8 * i)) & 0xffu);
}
std::uint32_t get_u32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(bytes[at + std::size_t(i)])) << (8 * i);
  return v;
}

// The answer to take_shard: whether there is one, its place in visit order,
// and the first fault rank 0 knows of.
std::string answer_bytes(bool taken, std::uint32_t n, const search::BandFault& known) {
  std::string bytes(1, char(taken));
  put_u32(bytes, n);
  bytes += char(known.found);
  for (const std::uint8_t d : known.digits) bytes += char(d);
  put_u32(bytes, std::uint32_t(known.seat));
  put_u32(bytes, std::uint32_t(known.band));
  return bytes;
}
constexpr std::size_t answer_size = 1 + 4 + 1 + search::max_free + 4 + 4;

bool read_answer(std::string_view bytes, std::uint32_t& n, search::BandFault& known) {
  if (bytes.size() != answer_size) internal_error("an answer of rank 0 that is not one");
  n = get_u32(bytes, 1);
  known.found = bytes[5] != 0;
  for (std::size_t j = 0; j < search::max_free; ++j) known.digits[j] = std::uint8_t(bytes[6 + j]);
  known.seat = int(get_u32(bytes, 6 + search::max_free));
  known.band = int(get_u32(bytes, 10 + search::max_free));
  return bytes[0] != 0;
}

int free_digits(const search::BandHall& hall) {
  int positions[search::max_free];
  return search::free_positions(hall, positions);
}

// Rank 0's end, however the process ends.
void end_job() {
  int finalized = 0;
  MPI_Finalized(&finalized);
  if (finalized) return;
  switch (phase) {
    case Phase::reading: {
      std::int64_t header[2] = {-1, 0};
      broadcast_header(header);
      MPI_Finalize();
      break;
    }
    case Phase::searching:
      MPI_Abort(MPI_COMM_WORLD, 1);
      break;
    case Phase::sent:
      MPI_Finalize();
      break;
    case Phase::ended:
      break;
  }
  phase = Phase::ended;
}

// Rank 0's queue: its own process's (local), which its workers take from and
// a dispatcher thread answers the other ranks from.
class RootQueue final : public search::ShardQueue {
 public:
  RootQueue(search::LocalShards& local, int digits) : local_(local), digits_(digits) {}
  ~RootQueue() override {
    if (dispatcher_.joinable()) dispatcher_.join();
  }
  void begin(const search::ShardLayout& layout, search::ShardTotal& total) override {
    local_.begin(layout, total);
    phase = Phase::searching;
    dispatcher_ = std::thread([this] { dispatch(); });
  }
  bool take(std::uint32_t& n, search::BandFault& known) override { return local_.take(n, known); }
  void finished(const search::BandShard& shard) override { local_.finished(shard); }
  // Every rank's search has ended: rank 0 needs MPI no more, and leaves it
  // now, before the report, the files and any fault's replay (whose report
  // ends the process from the trap).
  void end() override {
    dispatcher_.join();
    phase = Phase::sent;
    end_job();
  }

 private:
  void dispatch() {
    for (int done = 0; done < world_size - 1;) {
      int waiting = 0;
      MPI_Status status;
      MPI_Iprobe(MPI_ANY_SOURCE, request_tag, MPI_COMM_WORLD, &waiting, &status);
      if (!waiting) {
        std::this_thread::sleep_for(dispatcher_pause);
        continue;
      }
      int source = 0;
      const std::string request = receive_bytes(status.MPI_SOURCE, request_tag, &source);
      if (request.empty()) internal_error("an empty request");
      if (request[0] == take_shard) {
        std::uint32_t n = 0;
        search::BandFault known;
        const bool taken = local_.take(n, known);
        send_bytes(answer_bytes(taken, n, known), source, answer_tag);
      } else if (request[0] == shard_result) {
        const std::optional<search::BandShard> shard =
            search::read_shard_text(std::string_view(request).substr(1), digits_);
        if (!shard) internal_error("a shard's result that is not one");
        local_.finished(*shard);
      } else if (request[0] == rank_done) {
        ++done;
      } else {
        internal_error("a request of no known kind");
      }
    }
  }

  search::LocalShards& local_;
  int digits_;
  std::thread dispatcher_;
};

// The queue of a rank other than 0: every take and result a request to rank 0,
// one at a time.
class RankQueue final : public search::ShardQueue {
 public:
  RankQueue(int rank, int digits) : rank_(rank), digits_(digits) {}
  void begin(const search::ShardLayout&, search::ShardTotal&) override {}
  bool take(std::uint32_t& n, search::BandFault& known) override {
    const std::lock_guard<std::mutex> hold(lock_);
    if (take_hook) take_hook(rank_, taken_);
    send_bytes(std::string(1, take_shard), 0, request_tag);
    const bool taken = read_answer(receive_bytes(0, answer_tag), n, known);
    taken_ += taken;
    return taken;
  }
  void finished(const search::BandShard& shard) override {
    const std::string request = char(shard_result) + search::shard_text(shard, digits_);
    const std::lock_guard<std::mutex> hold(lock_);
    send_bytes(request, 0, request_tag);
  }
  void end() override {
    const std::lock_guard<std::mutex> hold(lock_);
    send_bytes(std::string(1, rank_done), 0, request_tag);
  }

 private:
  int rank_, digits_;
  std::mutex lock_;
  std::uint64_t taken_ = 0;
};

// Rank 0's share of the band search: the hall to every rank, then the queue.
class RootShare final : public treatplan::BandSearchShare {
 public:
  search::ShardQueue& queue_for(const search::BandHall& hall, const search::SearchOptions& run,
                                search::LocalShards& local) override {
    std::string bytes = search::band_hall_bytes(hall);
    std::int64_t header[2] = {std::int64_t(bytes.size()), run.threads};
    broadcast_header(header);
    MPI_Bcast(bytes.data(), int(bytes.size()), MPI_BYTE, 0, MPI_COMM_WORLD);
    phase = Phase::sent;
    queue_ = std::make_unique<RootQueue>(local, free_digits(hall));
    return *queue_;
  }

 private:
  std::unique_ptr<RootQueue> queue_;
};

// A rank other than 0: the hall from rank 0, then its workers over the
// shards it is handed.
int serve(int rank) {
  std::int64_t header[2] = {0, 0};
  broadcast_header(header);
  if (header[0] >= 0) {
    std::string bytes(std::size_t(header[0]), '\0');
    MPI_Bcast(bytes.data(), int(bytes.size()), MPI_BYTE, 0, MPI_COMM_WORLD);
    const std::unique_ptr<search::OwnedBandHall> owned = search::read_band_hall_bytes(bytes);
    if (!owned) internal_error("a hall from rank 0 that is not one");
    search::SearchOptions run;
    run.threads = int(header[1]);
    run.progress = false;
    RankQueue queue(rank, free_digits(owned->hall));
    search::band_search(owned->hall, run, nullptr, &queue);
  }
  MPI_Finalize();
  return 0;
}

}  // namespace

void set_take_hook(TakeHook hook) { take_hook = hook; }

int run_ranks(int argc, char** argv) {
  int provided = 0, rank = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_MULTIPLE, &provided);
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &world_size);
  if (provided < MPI_THREAD_SERIALIZED) {
    if (rank == 0) std::fprintf(stderr, "treatplan: this MPI library cannot take calls from the workers' threads\n");
    MPI_Finalize();
    return 1;
  }
  if (rank != 0) return serve(rank);
  phase = world_size > 1 ? Phase::reading : Phase::sent;
  std::atexit(end_job);
  treatplan::CommandLine line;
  std::optional<int> status = treatplan::parse_command_line("treatplan-mpi", argc, argv, line);
  RootShare share;
  if (!status) {
    if (world_size > 1) line.options.share = &share;
    status = treatplan::run_command_line(line);
  }
  end_job();
  return *status;
}

}  // namespace treatplan_mpi

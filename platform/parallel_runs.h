// Work over many rows shared out to a few threads for the length of one call: the rows are cut
// into runs, workers take the next run until none is left, and the call returns once every run
// is done. The calling thread is one of the workers, so the work is done even when no other
// thread can be started; the first failure of any run is raised once all have stopped.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace vx {

// The most threads a call shares its runs out to.
inline constexpr unsigned kMaxRunThreads = 8;

// Calls run(r) for every r in [0, runs), on up to `maxThreads` threads (this one included).
template <typename Run>
void RunInParallel(std::size_t runs, Run run, unsigned maxThreads = kMaxRunThreads) {
  if (runs == 0) return;
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers =
      std::min<std::size_t>(runs, std::max(1u, std::min(maxThreads, hardware)));
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> failures(workers);
  const auto work = [&](std::size_t w) {
    try {
      for (std::size_t r = next++; r < runs; r = next++)
        run(r);
    } catch (...) {
      failures[w] = std::current_exception();
      next = runs;  // the others stop too
    }
  };
  {
    std::vector<std::jthread> threads;
    threads.reserve(workers - 1);
    try {
      for (std::size_t w = 1; w < workers; ++w)
        threads.emplace_back(work, w);
    } catch (const std::system_error&) {  // no more threads: the ones started share the work
    }
    work(0);
  }  // joined
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

// The rows [begin, end) of run `r` when `rows` rows are cut into runs of `runLength`.
struct RowRun {
  std::size_t begin;
  std::size_t end;
};
inline RowRun RunOf(std::size_t r, std::size_t rows, std::size_t runLength) {
  const std::size_t begin = std::min(rows, r * runLength);
  return {begin, std::min(rows, begin + runLength)};
}
// How many runs of `runLength` rows cover `rows` rows.
inline std::size_t RunCount(std::size_t rows, std::size_t runLength) {
  return (rows + runLength - 1) / runLength;
}

}  // namespace vx

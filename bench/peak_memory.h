// Peak memory of one run of a stage, measured in a process of its own: the benchmark program is
// started again for the current benchmark alone, and there the stage runs once after its set-up,
// with the high-water mark of the resident size reset just before it. A fresh process matters:
// a child forked from a process that has run other stages inherits their freed heap, which a
// stage then reuses without its resident size growing, so its peak would read low.
#pragma once

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace bench {

// Set in the started process: the pipe to write the peak to.
inline constexpr const char* kPeakPipeVariable = "VX_BENCH_PEAK_PIPE";

// The resident size of this process in bytes.
inline double ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The high-water mark of the resident size in bytes (VmHWM), -1 when unknown.
inline double HighWaterBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
  return -1;
}

// A Google Benchmark filter that selects the benchmarks whose names begin with `prefix`.
inline std::string PrefixFilter(std::string_view prefix) {
  std::string filter = "--benchmark_filter=^";
  for (const char c : prefix) {
    if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) filter += '\\';
    filter += c;
  }
  return filter;
}

// Bytes by which one run of `stage` raised the peak resident size above what the process held
// when it began; -1 when that could not be measured. `benchmark` is how the name of the
// benchmark calling it begins, enough to tell it from every other ("BM_Load/1000000/"): its run
// in the started process calls this again with the same stage after the same set-up.
template <typename Stage>
double PeakBytesOf(std::string_view benchmark, Stage&& stage) {
  if (const char* pipeFd = std::getenv(kPeakPipeVariable)) {
    malloc_trim(0);
    // Resets VmHWM to the present resident size (Linux 4.0 and later).
    const bool reset = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
    const double base = ResidentBytes();
    stage();
    const double peak = reset ? HighWaterBytes() - base : -1;
    const bool ok = write(std::atoi(pipeFd), &peak, sizeof peak) == sizeof peak;
    _exit(ok ? 0 : 1);
  }
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const std::string filter = PrefixFilter(benchmark);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    setenv(kPeakPipeVariable, std::to_string(fds[1]).c_str(), 1);
    // Its report is not this one's.
    if (std::FILE* null = std::fopen("/dev/null", "w")) {
      dup2(fileno(null), STDOUT_FILENO);
      dup2(fileno(null), STDERR_FILENO);
    }
    execl("/proc/self/exe", "peak", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  double peak = -1;
  if (pid < 0 || read(fds[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return peak;
}

}  // namespace bench

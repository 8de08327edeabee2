// Peak memory of one run of a stage, measured in a child process so that the stage starts from
// what the benchmark already holds and nothing else: the child's peak resident size less its
// resident size when the stage began (after giving free heap pages back, so that memory freed
// by earlier stages is not reused unseen).
#pragma once

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace bench {

// The resident size of this process in bytes.
inline double ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Bytes by which one run of `stage` raised the peak resident size; -1 when the child failed.
template <typename Stage>
double PeakBytesOf(Stage&& stage) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  malloc_trim(0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const double base = ResidentBytes();
    stage();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peak = static_cast<double>(usage.ru_maxrss) * 1024.0 - base;
    const bool ok = write(fds[1], &peak, sizeof peak) == sizeof peak;
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  double peak = -1;
  if (pid < 0 || read(fds[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return peak;
}

}  // namespace bench

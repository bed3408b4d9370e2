/* Runs one command in a directory and prints, on one line, its wall time in
 * nanoseconds, its peak resident memory in KiB and its exit status:
 *
 *   measure_run <directory> <command> [arguments...]
 *
 * The benchmark runs every contender through this small program instead of
 * forking itself, and the end-to-end tests that measure memory run the tool
 * so: a child's peak memory counts the memory of the process it was forked
 * from, and this one is tiny, where the benchmark and the tests hold whole
 * headers of many MiB. The command's standard output goes to /dev/null. */
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long nanoseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

int main(int argc, char **argv) {
  if (argc < 3 || chdir(argv[1]) != 0) return 125;
  const long long start = nanoseconds();
  const pid_t child = fork();
  if (child < 0) return 125;
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(126);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) return 125;
  const long long elapsed = nanoseconds() - start;
  printf("%lld %ld %d\n", elapsed, usage.ru_maxrss,
         WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}

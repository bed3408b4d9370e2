/*
 * The exit status is a sum, 0 while both functions return 0.
 */
#include <cstdio>

const char* shownVersion();
int other();
int common();

int main() {
  std::printf("%s\n", shownVersion());
  return other() + common();
}

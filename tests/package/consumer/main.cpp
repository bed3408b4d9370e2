/*
 * Prints the version that shownVersion returns; other's result becomes the exit status.
 */
#include <cstdio>

const char* shownVersion();
int other();

int main() {
  std::printf("%s\n", shownVersion());
  return other();
}

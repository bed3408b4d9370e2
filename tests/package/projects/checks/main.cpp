/*
 * Prints the file and product versions, both fetched from other sources.
 */
#include <cstdio>

const char* shownVersion();
const char* alsoShown();
int other();

int main() {
  std::printf("%s %s\n", shownVersion(), alsoShown());
  return other();
}

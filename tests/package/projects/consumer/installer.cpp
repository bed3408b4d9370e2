/*
 * Prints STRFILEVER directly and exits with the result of common.
 */
#include <cstdio>

#include "version.h"

int common();

int main() {
  std::printf("%s\n", STRFILEVER);
  return common();
}

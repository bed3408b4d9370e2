/*
 * Prints the header's file version string and exits with 0.
 */
#include <cstdio>

#include "version.h"

int main() {
  std::printf("%s\n", STRFILEVER);
  return 0;
}

/*
 * Prints a greeting whose version text comes through programVersion, never from version.h
 * directly.
 */
#include <iostream>

#include "program_version.h"

int main() {
  std::cout << "hello, version " << programVersion() << '\n';
  return 0;
}

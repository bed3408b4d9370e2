/*
 * Prints STRFILEVER; a failed puts makes the exit status 1.
 */
#include <cstdio>

#include "version.h"

int main() { return std::puts(STRFILEVER) < 0; }

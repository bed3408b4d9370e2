/*
 * Exits with 1 when puts reports failure by a negative result, otherwise 0.
 */
#include <cstdio>

const char* toolVersion();

int main() { return std::puts(toolVersion()) < 0; }

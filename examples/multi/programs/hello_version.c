/*
 * Holds hello's only use of version.h, so hello.c survives bumps unrecompiled.
 */
#include "version.h"

const char* hello_version(void) { return STRFILEVER; }

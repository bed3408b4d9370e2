/*
 * Keeps version.h out of goodbye.c, which a bump then needn't recompile.
 */
#include "version.h"

const char* goodbye_version(void) { return STRFILEVER; }

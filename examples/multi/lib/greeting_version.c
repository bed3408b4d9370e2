/*
 * Compiles version.h's STRFILEVER into the library, apart from the greeting text.
 */
#include "greeting.h"
#include "version.h"

const char* greeting_version(void) { return STRFILEVER; }

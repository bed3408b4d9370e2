/*
 * Supplies the greeting text without version.h, so a bump needn't recompile it.
 */
#include "greeting.h"

const char* greeting(void) { return "hello"; }

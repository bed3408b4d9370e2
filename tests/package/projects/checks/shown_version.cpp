/*
 * Returns a string literal, so the pointer stays valid throughout the run.
 */
#include "version.h"

const char* shownVersion() { return STRFILEVER; }

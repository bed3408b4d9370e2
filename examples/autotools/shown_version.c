/* The one source that includes the version header, so that a bump
 * recompiles only this file before the program is linked again. */
#include "version.h"

const char *shown_version(void) { return STRFILEVER; }

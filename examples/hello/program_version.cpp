// The only file that includes version.h: a bump recompiles this one file
// before the link, and nothing else.
#include "program_version.h"

#include "version.h"

const char* programVersion() { return STRFILEVER; }

// The only file that includes version.h: each build recompiles this one
// file and relinks, instead of everything.
#include "program_version.h"

#include "version.h"

const char* programVersion() { return STRFILEVER; }

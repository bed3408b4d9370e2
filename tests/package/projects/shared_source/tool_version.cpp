// The one source of the tools that includes the header.
#include "version.h"

const char* toolVersion() { return STRFILEVER; }

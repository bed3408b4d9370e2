// The one source of the program that includes the version header.
#include "version.h"

const char* shownVersion() { return STRFILEVER; }

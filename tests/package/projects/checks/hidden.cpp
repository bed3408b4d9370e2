// Includes the header through a macro, which only the compiler follows.
#define CHECKS_VERSION_HEADER "version.h"
#include CHECKS_VERSION_HEADER

const char* hiddenVersion() { return STRFILEVER; }

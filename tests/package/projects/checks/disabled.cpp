// Shows the version only in code that is never compiled.
#if 0
#include "version.h"
#endif

int disabled() { return 0; }

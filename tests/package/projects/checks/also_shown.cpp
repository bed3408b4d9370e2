// Shows the version too, and is left out of SOURCES on purpose.
#include "version.h"

const char* alsoShown() { return STRPRODUCTVER; }

/* The one source that shows the version. It includes hello_version.h, which
 * every bump writes into the build folder and which holds exactly the new
 * header, by angle brackets, which find it there ahead of the source folder:
 * see meson.build for why not version.h itself. */
#include <hello_version.h>

const char *shown_version(void) { return STRFILEVER; }

/* The one source that shows the version. It includes tmpfile.txt, which
 * every bump writes into the build folder and which holds exactly the new
 * header: see meson.build for why not version.h itself. */
#include "tmpfile.txt"

const char *shown_version(void) { return STRFILEVER; }

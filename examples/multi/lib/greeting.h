#ifndef GREETING_H
#define GREETING_H

/* The library's greeting, and the version that its link took. */
const char* greeting(void);
const char* greeting_version(void);

#endif

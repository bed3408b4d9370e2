#ifndef HELLO_PROGRAM_VERSION_H
#define HELLO_PROGRAM_VERSION_H

// The version that version.h gives this build, as text.
const char* programVersion();

#endif

/*
 * Gives 0 while OTHER_VERSION is 3; the quoted include looks beside this source first.
 */
#include "version.h"

int other() { return OTHER_VERSION - 3; }

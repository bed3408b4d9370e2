/*
 * Prints the program's version beside the one its linked library reports.
 */
#include <stdio.h>

#include "greeting.h"

/* No shared header declares this; keep it matching goodbye_version.c. */
const char* goodbye_version(void);

int main(void) {
  printf("goodbye %s, greeting %s\n", goodbye_version(), greeting_version());
  return 0;
}

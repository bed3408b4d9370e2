/*
 * Prints a greeting with the text from shown_version, whose prototype is repeated here by hand.
 */
#include <stdio.h>

const char *shown_version(void);

int main(void) {
  printf("hello, version %s\n", shown_version());
  return 0;
}

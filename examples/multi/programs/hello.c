/*
 * Prints hello's version, then the library's, each fetched through a function.
 */
#include <stdio.h>

#include "greeting.h"

const char* hello_version(void);

int main(void) {
  printf("hello %s, greeting %s\n", hello_version(), greeting_version());
  return 0;
}

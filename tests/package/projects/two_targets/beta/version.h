/* A bump reads only the first line: 99 becomes 100, and PRODUCTVER is rewritten from it. */
#define FILEVER        2,5,0,99
#define PRODUCTVER     2,5,0,99

#define FILEVER        1,0,0,0
#define PRODUCTVER     1,0,0,0
/* The written \0 ends the text for printf, before the literal's own NUL. */
#define STRFILEVER     "1,0,0,0\0"
#define STRPRODUCTVER  "1,0,0,0\0"


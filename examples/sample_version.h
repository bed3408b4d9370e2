/* Gives one version four times, as bare numbers and as strings with an explicit extra NUL. */
#define FILEVER        1,4,0,41
#define PRODUCTVER     1,4,0,41
#define STRFILEVER     "1,4,0,41\0"
#define STRPRODUCTVER  "1,4,0,41\0"


// Finds version.h in the folder above, on the include path of its folder.
#include <version.h>

int main() { return STRFILEVER[0] == 0; }

// A test program built from a source of app, as some projects test a tool.
#include "also_shown.cpp"

int main() { return alsoShown()[0] == '\0'; }

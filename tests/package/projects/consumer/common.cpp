// A shared library that both programs link: a change to it links them again.
int common() { return 0; }

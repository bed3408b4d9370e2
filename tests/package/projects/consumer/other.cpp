// A source that does not show the version, and must not be recompiled when
// it changes.
int other() { return 0; }

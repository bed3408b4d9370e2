// Another library's version.h: not the header that Quorbel bumps.
#define OTHER_VERSION 3

/* This line alone suffices for a bump, which writes all five lines with 1,0,0,1. */
#define FILEVER        1,0,0,0

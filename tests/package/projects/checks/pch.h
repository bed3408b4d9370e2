// A precompiled header that brings the version header to every source.
#include "version.h"

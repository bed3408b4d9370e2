# Quorbel as a subdirectory of a build with -fsanitize=address: the project's
# flags reach Quorbel, which runs in the build, and the program's link.
use_project(consumer)
configure("-DQUORBEL_SOURCE_DIR=${QUORBEL_SOURCE_DIR}" "-DCMAKE_CXX_FLAGS=-fsanitize=address"
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address")
build()
expect_header("${source}/version.h" "1,0,0,2")

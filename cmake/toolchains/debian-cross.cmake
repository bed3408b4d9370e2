# What every Debian cross toolchain file here shares: Debian's cross compilers
# for QUORBEL_TRIPLET, that target's root, and qemu-user as the emulator that
# runs the tests (qemu-QUORBEL_QEMU_CPU, with the target's libraries under -L).
# GoogleTest is built from Debian's sources (package googletest), since the
# built one is the build machine's.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${QUORBEL_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUORBEL_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORBEL_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QUORBEL_QEMU_${QUORBEL_QEMU_CPU} qemu-${QUORBEL_QEMU_CPU} NO_CMAKE_FIND_ROOT_PATH)
if(QUORBEL_QEMU_${QUORBEL_QEMU_CPU})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORBEL_QEMU_${QUORBEL_QEMU_CPU}} -L /usr/${QUORBEL_TRIPLET})
endif()

# Cross-builds Quorbel for ppc64le Linux with Debian's g++-powerpc64le-linux-gnu and runs its
# tests under qemu-ppc64le (package qemu-user).
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(QUORBEL_TRIPLET powerpc64le-linux-gnu)
set(QUORBEL_QEMU_CPU ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

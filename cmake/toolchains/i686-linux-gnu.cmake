# Cross-builds Quorbel for i686 Linux with Debian's g++-i686-linux-gnu and runs its
# tests under qemu-i386 (package qemu-user).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUORBEL_TRIPLET i686-linux-gnu)
set(QUORBEL_QEMU_CPU i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

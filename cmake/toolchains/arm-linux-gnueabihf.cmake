# Cross-builds Quorbel for arm Linux with Debian's g++-arm-linux-gnueabihf and runs its
# tests under qemu-arm (package qemu-user).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUORBEL_TRIPLET arm-linux-gnueabihf)
set(QUORBEL_QEMU_CPU arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

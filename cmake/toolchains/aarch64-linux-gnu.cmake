# Cross-builds Quorbel for aarch64 Linux with Debian's g++-aarch64-linux-gnu and runs its
# tests under qemu-aarch64 (package qemu-user).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUORBEL_TRIPLET aarch64-linux-gnu)
set(QUORBEL_QEMU_CPU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

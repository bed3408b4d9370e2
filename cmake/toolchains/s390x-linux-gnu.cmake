# Cross-builds Quorbel for s390x Linux with Debian's g++-s390x-linux-gnu and runs its
# tests under qemu-s390x (package qemu-user).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(QUORBEL_TRIPLET s390x-linux-gnu)
set(QUORBEL_QEMU_CPU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

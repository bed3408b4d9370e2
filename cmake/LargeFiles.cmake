# _quorbel_use_large_files(<target>): 64-bit file offsets for the target on
# 32-bit Linux, where without them a file over 2 GiB, or one whose inode
# number is above 2^32 (XFS, btrfs), cannot be opened or examined. PRIVATE:
# the project installs no headers, and a consumer's flags stay its own.
function(_quorbel_use_large_files target)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_definitions(${target} PRIVATE _FILE_OFFSET_BITS=64)
  endif()
endfunction()

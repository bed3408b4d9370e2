# The package that find_package(Quorbel) loads: the imported executable
# Quorbel::Quorbel and the function quorbel_bump_build().
include("${CMAKE_CURRENT_LIST_DIR}/QuorbelTargets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/QuorbelBumpBuild.cmake")

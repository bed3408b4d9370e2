# quorbel_bump_build(<target> HEADER <path>)
#
# Makes every build of <target> first raise the build number in the version
# header at <path> (relative paths are taken from the current source
# directory). The bump runs before any of the target's sources compile, in a
# working directory of its own in the build tree, so that bumps of several
# targets in one parallel build never share a tmpfile.txt. A failed bump
# fails the build, with Quorbel's message in the build output.
#
# One header per target. Needs the executable target Quorbel::Quorbel, which
# find_package(Quorbel) and add_subdirectory of Quorbel both provide.
function(quorbel_bump_build target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HEADER" "")
  if(NOT TARGET ${target})
    message(FATAL_ERROR "quorbel_bump_build: ${target} is not a target")
  endif()
  if(NOT arg_HEADER)
    message(FATAL_ERROR "quorbel_bump_build(${target}): HEADER <path> is required")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quorbel_bump_build(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()

  set(bump quorbel_bump_${target})
  if(TARGET ${bump})
    message(FATAL_ERROR "quorbel_bump_build(${target}): the target already bumps a header")
  endif()
  cmake_path(ABSOLUTE_PATH arg_HEADER BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    NORMALIZE OUTPUT_VARIABLE header)
  set(working_directory "${CMAKE_CURRENT_BINARY_DIR}/${bump}")
  file(MAKE_DIRECTORY "${working_directory}")

  # A custom target is always out of date, so the bump runs on every build;
  # the header as a byproduct tells the build tool that it changes.
  add_custom_target(${bump}
    COMMAND Quorbel::Quorbel "${header}"
    WORKING_DIRECTORY "${working_directory}"
    BYPRODUCTS "${header}"
    COMMENT "Raising the build number in ${header}"
    VERBATIM)
  add_dependencies(${target} ${bump})
endfunction()

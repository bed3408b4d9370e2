# Checks that the README shows the Make and Meson examples exactly as they
# stand in examples/, so that what a reader copies is what CI builds.
#
#   cmake -DSOURCE_DIR=<Quorbel's source> -P readme_examples_test.cmake

file(READ "${SOURCE_DIR}/README.md" readme)
foreach(example "make;examples/make/Makefile" "meson;examples/meson/meson.build")
  list(GET example 0 language)
  list(GET example 1 path)
  file(READ "${SOURCE_DIR}/${path}" content)
  string(FIND "${readme}" "```${language}\n${content}```\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the README does not show ${path} as it stands")
  endif()
endforeach()
message(STATUS "the README shows the examples as they stand")

# A reproducible build: while SOURCE_DATE_EPOCH is set at the configure,
# QUORBEL_BUMP defaults to off, and one message says so and how to bump; the
# source tree stays byte for byte as it was. Set by hand, QUORBEL_BUMP=ON
# bumps; and once SOURCE_DATE_EPOCH is gone, the default bumps again.
set(prefix "${WORK_DIR}/prefix")
install_quorbel("${prefix}")
file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/" DESTINATION "${source}")
set(hello "${build}/${config_dir}hello")
set(reproducible ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1790000000)

function(tree_hashes out_var)
  file(GLOB_RECURSE files "${source}/*")
  set(hashes "")
  foreach(file IN LISTS files)
    file(SHA256 "${file}" hash)
    list(APPEND hashes "${file}=${hash}")
  endforeach()
  set(${out_var} "${hashes}" PARENT_SCOPE)
endfunction()

tree_hashes(before)
run(${reproducible} ${configure} "-DCMAKE_PREFIX_PATH=${prefix}")
string(REGEX MATCHALL "SOURCE_DATE_EPOCH is set" said "${output}")
list(LENGTH said count)
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
if(NOT count EQUAL 1 OR NOT flat MATCHES "-DQUORBEL_BUMP=ON bumps")
  message(FATAL_ERROR "the configure did not say once that SOURCE_DATE_EPOCH keeps the bump off:\n${output}")
endif()
run(${reproducible} ${CMAKE_COMMAND} --build "${build}")
change("${build}/../source/main.cpp")
tree_hashes(changed)
run(${reproducible} ${CMAKE_COMMAND} --build "${build}")
expect_prints("${hello}" "hello, version 1,0,0,0")
tree_hashes(after)
if(NOT after STREQUAL changed)
  message(FATAL_ERROR "a build with SOURCE_DATE_EPOCH set changed the source tree")
endif()

# Set by hand, it bumps.
run(${reproducible} ${configure} -DQUORBEL_BUMP=ON)
change("${source}/main.cpp")
run(${reproducible} ${CMAKE_COMMAND} --build "${build}")
expect_prints("${hello}" "hello, version 1,0,0,1")

# A new build folder without SOURCE_DATE_EPOCH bumps by default; one that
# had it takes the default of each configure, until set by hand.
file(REMOVE_RECURSE "${build}")
run(${reproducible} ${configure} "-DCMAKE_PREFIX_PATH=${prefix}")
configure()
change("${source}/main.cpp")
build()
expect_prints("${hello}" "hello, version 1,0,0,2")

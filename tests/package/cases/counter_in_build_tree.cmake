# FROM keeps the count in the build tree, out of the checkout: examples/hello
# in a git repository, with its header made from a committed version.h.in.
# Builds that link show 1,0,0,1 and 1,0,0,2 and change no tracked file; two
# branches that built different numbers of times merge without a conflict;
# a new version committed is shown by the next build, without a
# reconfigure; a clean and a reconfigure keep the count, a new build folder
# starts again from the committed file; with the bump off, the build shows
# the committed file as it stands. No bump shows a number twice in one build
# folder for one version: its count (the highest number a bump there gave
# for each version) outlives bumping switched off and on again, a configure
# with SOURCE_DATE_EPOCH, --fresh, a given number, and a checkout of a branch
# whose older version was counted before; the next bump goes above it. A
# version.h committed beside the version source, which a quoted #include
# would find first, is refused.
set(prefix "${WORK_DIR}/prefix")
install_quorbel("${prefix}")
file(COPY "${QUORBEL_SOURCE_DIR}/examples/hello/" DESTINATION "${source}")
file(RENAME "${source}/version.h" "${source}/version.h.in")
file(READ "${source}/CMakeLists.txt" lists)
string(REPLACE "HEADER version.h" "HEADER version.h FROM version.h.in" lists "${lists}")
file(WRITE "${source}/CMakeLists.txt" "${lists}")
set(git git -C "${source}" -c user.name=tester -c user.email=tester@example.invalid)
# The build folder lies inside the checkout, untracked, as users keep it.
file(WRITE "${source}/.gitignore" "/build*/\n")
set(build "${source}/build")
set(configure ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}"
  -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_PREFIX_PATH=${prefix}")
run(${git} init -q -b main)
run(${git} add -A)
run(${git} commit -qm start)
set(hello "${build}/${config_dir}hello")

function(expect_checkout_untouched)
  run(${git} status --porcelain --untracked-files=no)
  if(NOT output STREQUAL "")
    message(FATAL_ERROR "the build changed tracked files:\n${output}")
  endif()
endfunction()

configure()
build()
expect_prints("${hello}" "hello, version 1,0,0,1")
change("${source}/main.cpp")
run(${git} commit -qam "a change")
build()
expect_prints("${hello}" "hello, version 1,0,0,2")
expect_header("${build}/version.h" "1,0,0,2")
expect_header("${source}/version.h.in" "1,0,0,0")
expect_checkout_untouched()
expect_nothing_done("${hello}")

# A clean and a reconfigure keep the count.
build(--target clean)
configure()
build()
expect_prints("${hello}" "hello, version 1,0,0,3")

# Bumping off shows the committed version; on again, the next bump goes on
# above the count; so with a configure while SOURCE_DATE_EPOCH is set (a
# folder whose user never set QUORBEL_BUMP), --fresh, and a given number.
configure(-DQUORBEL_BUMP=OFF)
build()
expect_prints("${hello}" "hello, version 1,0,0,0")
configure(-DQUORBEL_BUMP=ON)
change("${source}/main.cpp")
build()
expect_prints("${hello}" "hello, version 1,0,0,4")
configure(-UQUORBEL_BUMP -U_QUORBEL_BUMP_DEFAULT)
run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1700000000 ${configure})
build()
expect_prints("${hello}" "hello, version 1,0,0,0")
configure()
change("${source}/main.cpp")
build()
expect_prints("${hello}" "hello, version 1,0,0,5")
configure(--fresh)
change("${source}/main.cpp")
build()
expect_prints("${hello}" "hello, version 1,0,0,6")
configure(-DQUORBEL_BUILD_NUMBER=2)
build()
expect_prints("${hello}" "hello, version 1,0,0,2")
configure(-UQUORBEL_BUILD_NUMBER)
change("${source}/main.cpp")
build()
expect_prints("${hello}" "hello, version 1,0,0,7")
run(${git} commit -qam "counted")

# Two branches that built different numbers of times merge.
run(${git} checkout -qb other)
foreach(round 1 2)
  change("${source}/program_version.h")
  run(${git} commit -qam "other ${round}")
  build()
endforeach()
run(${git} checkout -q main)
change("${source}/main.cpp")
run(${git} commit -qam "main")
build()
run(${git} merge -q --no-edit other)
expect_checkout_untouched()

# A new version committed starts the count again from it, without a
# reconfigure; a checkout of a branch of the older version goes on above
# its count.
run(${git} checkout -qb version-2)
write_header("${source}/version.h.in" "2,0,0,0")
run(${git} commit -qam "version 2")
build()
expect_prints("${hello}" "hello, version 2,0,0,1")
expect_checkout_untouched()
run(${git} checkout -q main)
build()
printed("${hello}" shown)
if(NOT shown MATCHES "^hello, version 1,0,0,(9|[1-9][0-9])$")
  message(FATAL_ERROR "the older version showed '${shown}', not a number above its count")
endif()
run(${git} checkout -q version-2)
build()
expect_prints("${hello}" "hello, version 2,0,0,2")

# A new build folder starts from the committed file.
set(build "${source}/build-new")
set(configure ${CMAKE_COMMAND} -S "${source}" -B "${build}" -G "${GENERATOR}"
  -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_PREFIX_PATH=${prefix}")
configure()
build()
expect_prints("${build}/${config_dir}hello" "hello, version 2,0,0,1")

# With the bump off, the build shows the committed file as it stands, and a
# change to it.
set(hello "${build}/${config_dir}hello")
configure(-DQUORBEL_BUMP=OFF)
change("${source}/main.cpp")
build()
expect_prints("${hello}" "hello, version 2,0,0,0")
write_header("${source}/version.h.in" "2,0,0,7")
build()
expect_prints("${hello}" "hello, version 2,0,0,7")
write_header("${source}/version.h.in" "2,0,0,0")

# A committed file of the header's name beside the version source.
write_header("${source}/version.h" "1,0,0,0")
configure_fails("${source}/program_version.cpp would include ${source}/version.h in place of ${source}/build-new/version.h, the header that the build bumps")

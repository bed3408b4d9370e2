# The bump follows the link: a build with nothing changed runs nothing; a
# build that links a program again bumps in that link, and the program shows
# its link's number, a number of its own: a changed source links its
# program, a changed library both programs that link it, a changed version
# source its program. A source that does not compile uses up no number. A
# header edited by hand is where the next link's bump starts.
use_project(consumer)
set(header "${source}/version.h")
set(app "${build}/${config_dir}app")
set(installer "${build}/${config_dir}installer")
configure(${quorbel_settings})

build()
printed("${app}" first_app)
printed("${installer}" first_installer)
expect_distinct("${first_app}" "${first_installer}")
if(NOT "1,0,0,1;1,0,0,2" MATCHES "${first_app}" OR NOT "1,0,0,1;1,0,0,2" MATCHES "${first_installer}")
  message(FATAL_ERROR "the first build showed ${first_app} and ${first_installer}")
endif()
expect_header("${header}" "1,0,0,2")
expect_nothing_done("${app}" "${installer}")

# A source of app alone: app links again, installer keeps its number.
change("${source}/other.cpp")
build()
expect_prints("${app}" "1,0,0,3")
expect_prints("${installer}" "${first_installer}")
expect_nothing_done("${app}" "${installer}")

# The library that both link: each links again, with a number of its own.
change("${source}/common.cpp")
build()
printed("${app}" app_shows)
printed("${installer}" installer_shows)
expect_distinct("${app_shows}" "${installer_shows}")
expect_header("${header}" "1,0,0,5")

# A source that does not compile uses up no number.
file(READ "${source}/other.cpp" good)
file(APPEND "${source}/other.cpp" "this is not C++\n")
build_fails()
expect_header("${header}" "1,0,0,5")
file(WRITE "${source}/other.cpp" "${good}")
build()
expect_prints("${app}" "1,0,0,6")

# What shows the version links again when it changes.
change("${source}/shown_version.cpp")
build()
expect_prints("${app}" "1,0,0,7")
expect_nothing_done("${app}" "${installer}")

# A header edited by hand: nothing links for it, and the next link bumps
# from it (a new version, which this build folder has not counted), or above
# the count of its version (an older number of the same one).
write_header("${header}" "2,0,0,0")
expect_nothing_done("${app}" "${installer}")
change("${source}/other.cpp")
build()
expect_prints("${app}" "2,0,0,1")
expect_header("${header}" "2,0,0,1")
write_header("${header}" "2,0,0,0")
change("${source}/other.cpp")
build()
expect_prints("${app}" "2,0,0,2")

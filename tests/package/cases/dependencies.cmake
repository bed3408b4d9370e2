# Two programs on one header, one of which depends on the other
# (add_dependencies): the build has no cycle, each link shows a number of its
# own, and a build with nothing changed does nothing.
write_programs(updater app)
file(APPEND "${source}/CMakeLists.txt" "add_dependencies(app updater)\n")
configure()
build()
printed("${build}/${config_dir}app" app_shows)
printed("${build}/${config_dir}updater" updater_shows)
expect_distinct("${app_shows}" "${updater_shows}")
expect_nothing_done("${build}/${config_dir}app" "${build}/${config_dir}updater")
change("${source}/updater.cpp")
build()
expect_prints("${build}/${config_dir}updater" "1,0,0,3")
expect_prints("${build}/${config_dir}app" "${app_shows}")

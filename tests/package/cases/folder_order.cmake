# The calls work in any order of folders and calls: a library in a subfolder
# with its call, then the top folder's program and its call; the top folder
# adding the folders of the programs that call it first, then defining and
# calling the library, as json-c does. A stale includer left out of SOURCES
# is still refused, naming the file and the call of the target that compiles
# it.
foreach(layout library_first programs_first)
  file(REMOVE_RECURSE "${source}" "${build}")
  write_header("${source}/version.h" "1,0,0,0")
  file(WRITE "${source}/lib/lib_version.cpp"
    "#include \"../version.h\"\nconst char* libVersion() { return STRFILEVER; }\n")
  file(WRITE "${source}/lib/CMakeLists.txt" "add_library(lib STATIC lib_version.cpp)
quorbel_bump_build(lib HEADER ../version.h SOURCES lib_version.cpp)\n")
  version_source(apps/app_version.cpp appVersion ../version.h)
  main_source(apps/main.cpp libVersion appVersion)
  file(WRITE "${source}/apps/CMakeLists.txt" "add_executable(app main.cpp app_version.cpp)
target_link_libraries(app PRIVATE lib)
quorbel_bump_build(app HEADER ../version.h SOURCES app_version.cpp)\n")
  if(layout STREQUAL "library_first")
    write_project(CMakeLists.txt "add_subdirectory(lib)\nadd_subdirectory(apps)\n")
  else()
    # The library in the top folder, after the folder of its programs.
    file(RENAME "${source}/lib/lib_version.cpp" "${source}/lib_version.cpp")
    file(WRITE "${source}/lib_version.cpp"
      "#include \"version.h\"\nconst char* libVersion() { return STRFILEVER; }\n")
    file(WRITE "${source}/also_shown.cpp" "#include \"version.h\"\n")
    write_project(CMakeLists.txt "add_subdirectory(apps)
add_library(lib STATIC lib_version.cpp \${ALSO})
quorbel_bump_build(lib HEADER version.h SOURCES lib_version.cpp)\n")
  endif()
  configure()
  build()
  expect_prints("${build}/apps/${config_dir}app" "1,0,0,1 1,0,0,2")
  expect_nothing_done("${build}/apps/${config_dir}app")
endforeach()
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" source_re "${source}")
configure_fails("quorbel_bump_build\\(lib\\) in ${source_re}/CMakeLists.txt: these read ${source_re}/version.h before its bump.* ${source_re}/also_shown.cpp includes ${source_re}/version.h[;] it is a source of lib that is not in SOURCES" -DALSO=also_shown.cpp)

# Two build folders of one project, built at once, each linking two programs
# on one header, round after round: the bumps of the two wait for each other
# (a lock keyed on the header, for the machine), so no number is shown twice.
write_project(CMakeLists.txt "
foreach(program one two)
  add_executable(\${program} \${program}.cpp \${program}_version.cpp)
  quorbel_bump_build(\${program} HEADER version.h SOURCES \${program}_version.cpp)
endforeach()
")
write_header("${source}/version.h" "1,0,0,0")
foreach(program one two)
  version_source(${program}_version.cpp ${program}Version)
  main_source(${program}.cpp ${program}Version)
endforeach()
foreach(tree a b)
  run(${configure} -B "${WORK_DIR}/${tree}")
endforeach()
set(shown "")
foreach(round RANGE 1 8)
  foreach(program one two)
    change("${source}/${program}.cpp")
  endforeach()
  # Both builds at once.
  execute_process(COMMAND sh -c [[
      "$0" --build "$1" > "$1.log" 2>&1 & first=$!
      "$0" --build "$2" > "$2.log" 2>&1 || exit 1
      wait $first]] "${CMAKE_COMMAND}" "${WORK_DIR}/a" "${WORK_DIR}/b"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(READ "${WORK_DIR}/a.log" a)
    file(READ "${WORK_DIR}/b.log" b)
    message(FATAL_ERROR "the builds at once failed:\n${a}\n${b}")
  endif()
  foreach(tree a b)
    foreach(program one two)
      printed("${WORK_DIR}/${tree}/${config_dir}${program}" number)
      list(APPEND shown "${number}")
    endforeach()
  endforeach()
endforeach()
expect_distinct(${shown})
expect_header("${source}/version.h" "1,0,0,32")

# Build folders of one project, built at once, each linking two programs on
# one header, round after round, each configured and built in another
# environment (TMPDIR unset, another folder, a relative one, as an IDE, a
# shell and a script have it): the bumps of all of them wait for each other
# (a lock keyed on the header, for the machine), so no two ever overlap and
# no number is shown twice. No lock file is left once they are done.
write_programs(one two)
set(probe "${WORK_DIR}/probe_quorbel.sh")
write_overlap_probe("${probe}" "${WORK_DIR}/probe" "${QUORBEL_BUILD_DIR}/Quorbel")
file(MAKE_DIRECTORY "${WORK_DIR}/other-tmp" "${WORK_DIR}/c/tmp")
set(environments "--unset=TMPDIR" "TMPDIR=${WORK_DIR}/other-tmp" "TMPDIR=tmp")
set(trees a b c)
foreach(tree environment IN ZIP_LISTS trees environments)
  run(${CMAKE_COMMAND} -E env ${environment} ${configure} -B "${WORK_DIR}/${tree}"
    "-DQUORBEL_EXECUTABLE=${probe}")
endforeach()
set(shown "")
foreach(round RANGE 1 4)
  foreach(program one two)
    change("${source}/${program}.cpp")
  endforeach()
  # All the builds at once, each in its environment, from its own folder.
  execute_process(COMMAND sh -c [[
      cd "$2" && env -u TMPDIR "$0" --build "$2" > "$2.log" 2>&1 & a=$!
      cd "$3" && env TMPDIR="$1/other-tmp" "$0" --build "$3" > "$3.log" 2>&1 & b=$!
      cd "$4" && env TMPDIR=tmp "$0" --build "$4" > "$4.log" 2>&1 & c=$!
      wait $a && wait $b && wait $c]] "${CMAKE_COMMAND}" "${WORK_DIR}" "${WORK_DIR}/a"
      "${WORK_DIR}/b" "${WORK_DIR}/c"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    foreach(tree IN LISTS trees)
      file(READ "${WORK_DIR}/${tree}.log" log)
      string(APPEND logs "${log}\n")
    endforeach()
    message(FATAL_ERROR "the builds at once failed:\n${logs}")
  endif()
  foreach(tree IN LISTS trees)
    foreach(program one two)
      printed("${WORK_DIR}/${tree}/${config_dir}${program}" number)
      list(APPEND shown "${number}")
    endforeach()
  endforeach()
endforeach()
expect_no_overlap("${WORK_DIR}/probe")
expect_distinct(${shown})
expect_header("${source}/version.h" "1,0,0,24")
expect_no_lock_left("${source}/version.h")

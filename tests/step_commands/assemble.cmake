# Turns the logs of one of record.sh's builds into rows of the table, on
# standard output, with paths normalised: the build folder is /BUILD, the
# project /SOURCE, the installed Quorbel /QUORBEL and the CMake that built it
# /CMAKE/cmake.
#
#   cmake -DROW=<name> -DSOURCE=<dir> -DBUILD=<dir> -DQUORBEL=<dir> -DCMAKE=<cmake>
#         -P assemble.cmake
#
# A row is a command that the build ran through quorbel-step, in lines of
# the step's data: `row` (the CMake, generator and case, then "compile" or
# "link"), `directory`, `place` (the step's words before "--": its folder,
# and the source and object, or the link's output), `argument` and
# `response.<index>` (the build's command), then what quorbel-step made of
# it, as it ran it: `ran.argument` and `ran.response.<index>` (for a
# compile, in the build; for a link, the link), `version.argument` and
# `version.response.<index>` (for a compile of a version source, its
# compile in the link), `depfile` (as the compiler wrote it in the build) and
# `depfile.kept` (as the step left it). Only the compiles of the version
# sources are rows.
cmake_policy(VERSION 3.25)
file(READ "${SOURCE}/built.log" built)
file(READ "${SOURCE}/ran.log" ran)

# The log's records, in the order of the build (record.sh builds one command
# at a time), as <prefix>_<n>, their kind as <prefix>_<n>_kind.
function(records_of text prefix)
  set(count 0)
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\nrecord=" end)
    if(end EQUAL -1)
      set(block "${text}")
      set(text "")
    else()
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${text}" 0 ${end} block)
      string(SUBSTRING "${text}" ${end} -1 text)
    endif()
    string(REGEX MATCH "^record=[^\n]*\n" kind "${block}")
    string(LENGTH "${kind}" length)
    string(SUBSTRING "${block}" ${length} -1 block)
    string(REGEX REPLACE "^record=|\n$" "" kind "${kind}")
    set(${prefix}_${count} "${block}" PARENT_SCOPE)
    set(${prefix}_${count}_kind "${kind}" PARENT_SCOPE)
    math(EXPR count "${count} + 1")
  endwhile()
  set(${prefix}_count ${count} PARENT_SCOPE)
endfunction()

# `lines`, each of which ends in a line feed, with `prefix` before each.
function(prefixed lines prefix out_var)
  string(REPLACE "\n" "\n${prefix}" lines "${prefix}${lines}")
  string(LENGTH "${prefix}" length)
  string(LENGTH "${lines}" total)
  math(EXPR keep "${total} - ${length}")
  string(SUBSTRING "${lines}" 0 ${keep} lines)
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# The lines of `block` whose key is `key`, or begins with `key.`, each with
# `prefix` before it.
function(lines_of block key prefix out_var)
  string(REGEX MATCHALL "(^|\n)${key}(=|[.][0-9]+=)[^\n]*" lines "${block}")
  set(text "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\n" "" line "${line}")
    string(APPEND text "${prefix}${line}\n")
  endforeach()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

records_of("${built}" built)
records_of("${ran}" ran)
set(next_ran 0)
math(EXPR last "${built_count} - 1")
foreach(index RANGE ${last})
  set(block "${built_${index}}")
  string(REGEX REPLACE "^built-" "" kind "${built_${index}_kind}")
  # The recorder's own words, which the step runs the build's command
  # through, are taken out: the row is the build's command without them.
  string(REGEX REPLACE "argument=bash\nargument=[^\n]*recorder[.]sh\nargument=[^\n]*\nargument=ran-[a-z]+\nargument=--\n"
    "" block "${block}")
  # The step's words: quorbel-step, its mode, its place, "--".
  string(REGEX MATCHALL "(^|\n)argument=[^\n]*" arguments "${block}")
  set(place "")
  set(command "")
  set(step_words 0)
  set(in_command FALSE)
  foreach(argument IN LISTS arguments)
    string(REGEX REPLACE "^\n" "" argument "${argument}")
    if(in_command)
      string(APPEND command "${argument}\n")
    elseif(argument STREQUAL "argument=--")
      set(in_command TRUE)
      math(EXPR step_words "${step_words} + 1")
    else()
      if(step_words GREATER_EQUAL 2)
        string(REGEX REPLACE "^argument=" "place=" argument "${argument}")
        string(APPEND place "${argument}\n")
      endif()
      math(EXPR step_words "${step_words} + 1")
    endif()
  endforeach()
  # A response file's index, from the recorder's: the step's words and the
  # recorder's five came before the command.
  string(REGEX MATCHALL "(^|\n)response[.][0-9]+=[^\n]*" responses "${block}")
  set(response_text "")
  foreach(response IN LISTS responses)
    string(REGEX MATCH "response[.]([0-9]+)=(.*)$" response "${response}")
    math(EXPR at "${CMAKE_MATCH_1} - ${step_words} - 5")
    string(APPEND response_text "response.${at}=${CMAKE_MATCH_2}\n")
  endforeach()
  lines_of("${block}" directory "" directory)
  lines_of("${block}" depfile "" kept)
  string(REPLACE "depfile=" "depfile.kept=" kept "${kept}")

  # What the step ran for it: for a link, each version source's compile,
  # then the link.
  set(ran_text "")
  set(depfile "")
  while(next_ran LESS ran_count)
    set(step "${ran_${next_ran}}")
    set(step_kind "${ran_${next_ran}_kind}")
    math(EXPR next_ran "${next_ran} + 1")
    lines_of("${step}" argument "" step_arguments)
    lines_of("${step}" response "" step_responses)
    if(step_kind STREQUAL "ran-compile" AND step_arguments MATCHES "[.]version[.][A-Za-z]+\n")
      # A version compile, by the object it makes.
      string(REGEX MATCH "\nargument=-o\nargument=([^\n]*)\n" output "${step_arguments}")
      prefixed("${step_arguments}${step_responses}" version. text)
      set("version_compile_${CMAKE_MATCH_1}" "${text}")
      continue()
    endif()
    prefixed("${step_arguments}${step_responses}" ran. ran_text)
    lines_of("${step}" depfile "" depfile)
    break()
  endwhile()
  string(CONCAT row "row=${ROW} ${kind}\n" "${directory}" "${place}" "${command}"
    "${response_text}" "${ran_text}")
  if(kind STREQUAL "link")
    list(APPEND rows "${index}")
    set(row_${index} "${row}")
  else()
    # Only the compiles of the version sources, whose own compile in the
    # link is recorded by the link that ran it.
    string(REGEX MATCHALL "place=[^\n]*" places "${place}")
    list(GET places -2 source)
    list(GET places -1 object)
    if(source MATCHES "_version[.]cpp$")
      list(APPEND rows "${index}")
      set(row_${index} "${row}")
      set(tail_${index} "${depfile}${kept}")
      # The compile that the step preprocessed, not another command on the
      # source (a scan for modules), which ran as it was: the link
      # compiles that one.
      string(REPLACE "\nran.argument=" "\nargument=" ran_as_built "\n${ran_text}")
      string(REGEX REPLACE "\nran[.]response[^\n]*" "" ran_as_built "${ran_as_built}")
      string(FIND "\n${command}" "${ran_as_built}" same)
      if(same EQUAL -1)
        string(REGEX REPLACE "^place=(.*)([.][A-Za-z]+)$" "\\1.version\\2" version_object "${object}")
        set(version_of_${index} "${version_object}")
      endif()
    endif()
  endif()
endforeach()

# Each compile row with the compile of its version object in the link.
foreach(index IN LISTS rows)
  set(row "${row_${index}}")
  if(DEFINED version_of_${index})
    string(APPEND row "${version_compile_${version_of_${index}}}${tail_${index}}")
  endif()
  foreach(pair IN ITEMS "${BUILD}|/BUILD" "${SOURCE}|/SOURCE" "${QUORBEL}|/QUORBEL"
      "${CMAKE}|/CMAKE/cmake")
    string(REGEX MATCH "^(.*)[|](.*)$" pair "${pair}")
    string(REPLACE "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" row "${row}")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${row}")
endforeach()

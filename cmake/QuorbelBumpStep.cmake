# The build-time half of quorbel_bump_build(). Targets run it through CMake,
# never by hand:
#
#   cmake -P QuorbelBumpStep.cmake -- link <data folder> <command>...
#       The target's linker launcher (or, for a static library, its archive
#       launcher): where <command> builds the target from a stand-in's
#       object, it bumps each header, compiles the target's version sources
#       over their stand-ins' objects, then runs <command>. Any other command
#       (ranlib, rm) runs as it is.
#   cmake -P QuorbelBumpStep.cmake -- now <data file>
#       The bump of EVERY_BUILD, before the target's version sources are
#       compiled.
#   cmake -P QuorbelBumpStep.cmake -- give <data file>
#       Writes the build number that QUORBEL_BUILD_NUMBER gives into the
#       header, with Quorbel.
#
# HACKING.md says why it works this way. The data files are written by
# QuorbelBumpAtLink.cmake and QuorbelBumpEveryBuild.cmake, one "key=value"
# a line, so that no path is ever code.
cmake_policy(VERSION 3.21...3.25)
include("${CMAKE_CURRENT_LIST_DIR}/QuorbelVersionHeader.cmake")

# Sets `<prefix>.<key>` in the caller for each line of the data file.
function(_quorbel_read_data file prefix)
  file(READ "${file}" content)
  _quorbel_lines("${content}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^=]+)=(.*)$")
      _quorbel_line_text("${CMAKE_MATCH_2}" value)
      set("${prefix}.${CMAKE_MATCH_1}" "${value}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# The response file that a command's argument names (@file), or "".
function(_quorbel_response_file argument out_var)
  set(file "")
  if(argument MATCHES "^@(.+)$")
    set(file "${CMAKE_MATCH_1}")
    if(NOT EXISTS "${file}")
      set(file "")
    endif()
  endif()
  set(${out_var} "${file}" PARENT_SCOPE)
endfunction()

# The files that the command names, as absolute paths: its arguments, and
# the contents of the response files (@file) among them.
function(_quorbel_command_files out_var)
  set(files "")
  foreach(argument IN LISTS ARGN)
    _quorbel_response_file("${argument}" response)
    set(words "${argument}")
    if(response)
      file(READ "${response}" text)
      separate_arguments(words NATIVE_COMMAND "${text}")
    endif()
    foreach(word IN LISTS words)
      cmake_path(ABSOLUTE_PATH word BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
      list(APPEND files "${word}")
    endforeach()
  endforeach()
  set(${out_var} "${files}" PARENT_SCOPE)
endfunction()

# The data file of the configuration whose stand-in objects the command
# builds from, or "" where the command builds from none.
function(_quorbel_data_of_command folder out_var)
  _quorbel_command_files(files ${ARGN})
  file(GLOB data_files "${folder}/link-*.txt")
  foreach(data_file IN LISTS data_files)
    _quorbel_read_data("${data_file}" data)
    cmake_path(SET object NORMALIZE "${data.source.0.object}")
    if(object IN_LIST files)
      set(${out_var} "${data_file}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out_var} "" PARENT_SCOPE)
endfunction()

# The folder of this user's bump locks, which every build tree of the machine
# shares: two build trees that bump one header wait for each other there.
# Each user has a folder of their own, that only they can write. The
# configure names it in the step's data.
function(_quorbel_lock_folder out_var)
  if(CMAKE_HOST_WIN32)
    set(folder "$ENV{TEMP}/quorbel")
  else()
    set(temporary "$ENV{TMPDIR}")
    if(NOT temporary)
      set(temporary /tmp)
    endif()
    execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(folder "${temporary}/quorbel-${user}")
  endif()
  set(${out_var} "${folder}" PARENT_SCOPE)
endfunction()

# Takes the lock of each header in `folder`, in one order for every build,
# so that two links that bump the same headers never each wait for the other.
function(_quorbel_lock_headers folder headers out_var)
  # The system may have emptied its temporary folder since the configure.
  if(NOT IS_DIRECTORY "${folder}")
    file(MAKE_DIRECTORY "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endif()
  set(keys "")
  foreach(header IN LISTS headers)
    string(SHA1 key "${header}")
    list(APPEND keys "${key}")
  endforeach()
  set(sorted "${keys}")
  list(SORT sorted)
  foreach(key IN LISTS sorted)
    # An fcntl lock, which ends when this process closes any descriptor of
    # the lock file: nothing here opens it again.
    file(LOCK "${folder}/${key}.lock" GUARD PROCESS RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "Quorbel's bump cannot lock ${folder}/${key}.lock (${status}), which keeps "
        "bumps of one header apart; make ${folder} a folder that this user can write.")
    endif()
  endforeach()
  set(lock_files "")
  foreach(key IN LISTS keys)
    list(APPEND lock_files "${folder}/${key}")
  endforeach()
  set(${out_var} "${lock_files}" PARENT_SCOPE)
endfunction()

function(_quorbel_unlock lock_files)
  foreach(lock IN LISTS lock_files)
    file(LOCK "${lock}.lock" RELEASE)
  endforeach()
endfunction()

# The version of the header's first line, "<first three fields>" and the
# build number, as Quorbel reads them, in <prefix>_fields and <prefix>_number
# ("" where there is none).
function(_quorbel_fields_of header prefix)
  set(fields "")
  set(number "")
  if(EXISTS "${header}")
    _quorbel_read_header("${header}" read)
    _quorbel_parse_first_line("${read_first}" first)
    if(first_version MATCHES "^(.*),([^,]*)$")
      set(fields "${CMAKE_MATCH_1}")
      set(number "${CMAKE_MATCH_2}")
    endif()
  endif()
  set(${prefix}_fields "${fields}" PARENT_SCOPE)
  set(${prefix}_number "${number}" PARENT_SCOPE)
endfunction()

# With FROM: the header in the build tree starts again from the committed
# file where it is missing, or where the committed version is a new one.
function(_quorbel_start_from header from)
  if(NOT from)
    return()
  endif()
  _quorbel_fields_of("${header}" counted)
  _quorbel_fields_of("${from}" committed)
  if(NOT EXISTS "${header}" OR NOT counted_fields STREQUAL committed_fields)
    file(COPY_FILE "${from}" "${header}")
  endif()
endfunction()

# Raises the header's build number with Quorbel, run in `folder`, where it
# leaves its tmpfile.txt; or, where the number in the header was given back
# by a build that failed (`lock`.unused holds the header's hash), takes
# that number as it is. With FROM, the count starts again from the
# committed file where its version is new. Under the header's lock.
function(_quorbel_bump quorbel header folder lock resources from)
  _quorbel_start_from("${header}" "${from}")
  file(SHA256 "${header}" before)
  set(unused "")
  if(EXISTS "${lock}.unused")
    file(READ "${lock}.unused" unused)
    file(REMOVE "${lock}.unused")
  endif()
  if(unused STREQUAL before)
    return()
  endif()
  file(MAKE_DIRECTORY "${folder}")
  execute_process(COMMAND "${quorbel}" "${header}" WORKING_DIRECTORY "${folder}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Quorbel did not bump ${header} (status ${status}, with its message above), "
      "so nothing that shows its number is built.")
  endif()
  # Each link whose resource shows another number than the header says so.
  if(resources)
    _quorbel_build_number_of("${header}" number)
    if(number GREATER 65535)
      math(EXPR shown "${number} % 65536")
      message(WARNING "The build number in ${header} is now ${number}, past 65535: a "
        "VERSIONINFO resource holds each of its numbers in 16 bits and shows it as ${shown}. "
        "Start a new version with a lower build number.")
    endif()
  endif()
endfunction()

# Gives the number back that this build took from each header and did not
# ship, where no other bump came since: the next bump takes it again.
function(_quorbel_give_back headers hashes lock_files)
  foreach(header hash lock IN ZIP_LISTS headers hashes lock_files)
    file(SHA256 "${header}" now)
    if(now STREQUAL hash)
      file(WRITE "${lock}.unused" "${hash}")
    endif()
  endforeach()
endfunction()

# The build's own commands that make the stand-in's object, as the shell
# runs them: the generator's dry run prints them exactly.
function(_quorbel_build_commands generator make_program top manifest object out_var)
  cmake_path(RELATIVE_PATH object BASE_DIRECTORY "${top}" OUTPUT_VARIABLE relative)
  if(generator STREQUAL "ninja")
    execute_process(COMMAND "${make_program}" -C "${top}" -f "${manifest}"
        -t commands -s "${relative}"
      OUTPUT_VARIABLE lines RESULT_VARIABLE status ERROR_VARIABLE errors)
  else()
    # The dry run of a make inside a make must not join its job server; the
    # link after it, whose link-time optimization may, still finds it.
    set(kept "")
    foreach(name IN ITEMS MAKEFLAGS MFLAGS MAKELEVEL)
      if(DEFINED ENV{${name}})
        list(APPEND kept ${name})
        set(kept_${name} "$ENV{${name}}")
        unset(ENV{${name}})
      endif()
    endforeach()
    execute_process(COMMAND "${make_program}" -n -B -f "${manifest}" "${relative}"
      WORKING_DIRECTORY "${top}" OUTPUT_VARIABLE lines RESULT_VARIABLE status
      ERROR_VARIABLE errors)
    foreach(name IN LISTS kept)
      set(ENV{${name}} "${kept_${name}}")
    endforeach()
  endif()
  set(${out_var} "${lines}" PARENT_SCOPE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Quorbel's bump could not read how the build compiles ${object}: ${errors}")
  endif()
endfunction()

# `text` as a regular expression that matches it as itself.
function(_quorbel_regex_escape text out_var)
  string(REGEX REPLACE "([][.+*?()|{}$^\\])" "\\\\\\1" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The regular expressions that find a stand-in's files in the build's
# commands, where paths may be quoted or relative: <prefix>_source, its
# source, named by its full path, which ends in <slot>/<name>;
# <prefix>_object, its object, which ends the same and goes on with an
# extension; and <prefix>_depfile, the object's dependency file. In each, \1
# is the path up to the file's name and the last group what follows it.
function(_quorbel_standin_patterns standin prefix)
  cmake_path(GET standin PARENT_PATH folder)
  cmake_path(GET folder FILENAME slot)
  cmake_path(GET standin FILENAME name)
  _quorbel_regex_escape("${name}" name)
  set(end "([^A-Za-z0-9_.+-]|$)")
  set(${prefix}_source "([/\\\\]${slot}[/\\\\])(${name})${end}" PARENT_SCOPE)
  set(${prefix}_object "([/\\\\]${slot}[/\\\\]${name})[.]([A-Za-z]+)${end}" PARENT_SCOPE)
  set(${prefix}_depfile "([/\\\\]${slot}[/\\\\])${name}[.][A-Za-z]+[.]d${end}" PARENT_SCOPE)
endfunction()

# The object that the link takes in place of the stand-in's: the version
# source's, which the step compiles beside it. The stand-in's own stays as
# the build made it, whose tools keep its time.
function(_quorbel_version_object object out_var)
  string(REGEX REPLACE "[.]([A-Za-z]+)$" ".version.\\1" object "${object}")
  set(${out_var} "${object}" PARENT_SCOPE)
endfunction()

# A word as the shell that runs a command line reads it back.
function(_quorbel_shell_word word out_var)
  if(CMAKE_HOST_WIN32)
    set(${out_var} "\"${word}\"" PARENT_SCOPE)
  else()
    string(REPLACE "'" "'\\''" word "${word}")
    set(${out_var} "'${word}'" PARENT_SCOPE)
  endif()
endfunction()

# The command that compiles the version source: the stand-in's own, which
# `lines` holds among others, naming the source that includes the version
# source in its place and the version object in place of its object, and
# writing the compiler's list of what it read into `depfile`.
function(_quorbel_version_compile lines standin resource_script depfile out_var)
  _quorbel_standin_patterns("${standin}" standin)
  _quorbel_lines("${lines}" lines)
  set(command "")
  foreach(line IN LISTS lines)
    _quorbel_line_text("${line}" line)
    if(line MATCHES "${standin_source}")
      set(command "${line}")
    endif()
  endforeach()
  if(NOT command)
    message(FATAL_ERROR "Quorbel's bump found no command of the build that compiles ${standin}.")
  endif()
  string(REGEX REPLACE "${standin_source}" "\\1link/\\2\\3" command "${command}")
  cmake_path(GET depfile FILENAME depfile_name)
  string(REGEX REPLACE "${standin_depfile}" "\\1${depfile_name}\\2" command "${command}")
  string(REGEX REPLACE "${standin_object}" "\\1.version.\\2\\3" command "${command}")
  if(resource_script)
    # The resource compiler reports what it reads only through its
    # preprocessor.
    _quorbel_shell_word("--preprocessor-arg=-MF${depfile}" depfile_word)
    string(APPEND command " --preprocessor-arg=-MD ${depfile_word}")
  endif()
  set(${out_var} "${command}" PARENT_SCOPE)
endfunction()

# The link command with the version objects in place of the stand-ins'
# objects, in its arguments and in its response files (@file), of which it
# writes copies of its own, listed in `copies`.
function(_quorbel_link_with_version_objects standins out_var copies_var)
  set(command "")
  set(copies "")
  foreach(argument IN LISTS ARGN)
    _quorbel_response_file("${argument}" response)
    set(text "${argument}")
    if(response)
      file(READ "${response}" text)
    endif()
    foreach(standin IN LISTS standins)
      _quorbel_standin_patterns("${standin}" standin)
      string(REGEX REPLACE "${standin_object}" "\\1.version.\\2\\3" text "${text}")
    endforeach()
    if(response)
      file(WRITE "${response}.quorbel" "${text}")
      list(APPEND copies "${response}.quorbel")
      set(text "@${response}.quorbel")
    endif()
    list(APPEND command "${text}")
  endforeach()
  set(${out_var} "${command}" PARENT_SCOPE)
  set(${copies_var} "${copies}" PARENT_SCOPE)
endfunction()

# Runs a command line in `folder` as the build's shell runs it.
function(_quorbel_run_command_line line folder out_var)
  if(CMAKE_HOST_WIN32)
    separate_arguments(arguments WINDOWS_COMMAND "${line}")
    execute_process(COMMAND ${arguments} WORKING_DIRECTORY "${folder}" RESULT_VARIABLE status)
  else()
    execute_process(COMMAND sh -c "${line}" WORKING_DIRECTORY "${folder}" RESULT_VARIABLE status)
  endif()
  set(${out_var} "${status}" PARENT_SCOPE)
endfunction()

# The files that a compiler's dependency file names, as absolute paths
# (relative ones are the compile's, from `base`), unescaped.
function(_quorbel_depfile_entries depfile base out_var)
  set(entries "")
  if(EXISTS "${depfile}")
    file(READ "${depfile}" content)
    string(ASCII 1 space)
    string(ASCII 2 semicolon)
    string(REPLACE ";" "${semicolon}" content "${content}")
    string(REPLACE "\\\n" " " content "${content}")
    string(REPLACE "\\ " "${space}" content "${content}")
    string(REPLACE "$$" "$" content "${content}")
    string(REPLACE "\\#" "#" content "${content}")
    string(REGEX REPLACE "[ \t\r\n]+" ";" words "${content}")
    foreach(word IN LISTS words)
      if(word STREQUAL "" OR word MATCHES ":$")
        continue()
      endif()
      string(REPLACE "${space}" " " word "${word}")
      string(REPLACE "${semicolon}" ";" word "${word}")
      cmake_path(ABSOLUTE_PATH word BASE_DIRECTORY "${base}" NORMALIZE)
      list(APPEND entries "${word}")
    endforeach()
  endif()
  set(${out_var} "${entries}" PARENT_SCOPE)
endfunction()

# Tells the build, in the dependency file of the target's watch stamp
# (`stamp`, as the build names it), which files its version sources read
# (`files`), but those in `drop`: the headers that the bump writes, and the
# bump's own files. When one of them changes, the next build links the
# target again.
function(_quorbel_write_watch depfile stamp files drop)
  list(REMOVE_DUPLICATES files)
  set(text "${stamp}:")
  foreach(file IN LISTS files)
    if(file IN_LIST drop)
      continue()
    endif()
    string(REPLACE "$" "$$" file "${file}")
    string(REPLACE " " "\\ " file "${file}")
    string(REPLACE "#" "\\#" file "${file}")
    string(APPEND text " \\\n  ${file}")
  endforeach()
  string(APPEND text "\n")
  set(was "")
  if(EXISTS "${depfile}")
    file(READ "${depfile}" was)
  endif()
  if(NOT was STREQUAL text)
    file(WRITE "${depfile}" "${text}")
  endif()
endfunction()

# When the build's commands for a stand-in were last written: the time of
# the manifest that holds them and, under make, of the target's flags beside
# it. A configure rewrites Ninja's manifest every time, and make's files
# where they change.
function(_quorbel_commands_written generator top manifest out_var)
  cmake_path(ABSOLUTE_PATH manifest BASE_DIRECTORY "${top}")
  file(TIMESTAMP "${manifest}" written "%s%f" UTC)
  if(NOT generator STREQUAL "ninja")
    cmake_path(REPLACE_FILENAME manifest flags.make OUTPUT_VARIABLE flags)
    file(TIMESTAMP "${flags}" flags_written "%s%f" UTC)
    string(APPEND written " ${flags_written}")
  endif()
  set(${out_var} "${written}" PARENT_SCOPE)
endfunction()

# The command that compiles the version source of a stand-in whose object
# is `object`: the build's own command for the stand-in, read by a dry run
# once for each configure that writes it anew, and kept beside the version
# object, where a clean build finds it again.
function(_quorbel_version_command object standin rc generator make_program top manifest out_var)
  _quorbel_version_object("${object}" version_object)
  _quorbel_commands_written("${generator}" "${top}" "${manifest}" written)
  set(cache "${version_object}.command")
  set(command "")
  if(EXISTS "${cache}")
    file(READ "${cache}" cached)
    string(FIND "${cached}" "\n" end)
    string(SUBSTRING "${cached}" 0 ${end} cached_written)
    if(cached_written STREQUAL written)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${cached}" ${end} -1 command)
    endif()
  endif()
  if(command STREQUAL "")
    _quorbel_build_commands("${generator}" "${make_program}" "${top}" "${manifest}" "${object}"
      lines)
    _quorbel_version_compile("${lines}" "${standin}" "${rc}" "${version_object}.d" command)
    file(WRITE "${cache}" "${written}\n${command}")
  endif()
  # What the last compile read goes; this link's compile writes it anew.
  file(REMOVE "${version_object}.d")
  set(${out_var} "${command}" PARENT_SCOPE)
endfunction()

# The relative name by which `real` includes `header` directly, as
# "#include "<name>"" from its own folder, or "". Only a name in its plain
# form, that goes up before it goes down: a copy of the header can stand at
# such a name. A hint, no more: the compile's own list of what it read
# decides.
function(_quorbel_direct_include real header out_var)
  cmake_path(GET real PARENT_PATH folder)
  file(STRINGS "${real}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" name "${line}")
    cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY "${folder}" NORMALIZE OUTPUT_VARIABLE path)
    if(path STREQUAL header AND name MATCHES "^(\\.\\./)*[^./][^/]*(/[^./][^/]*)*$")
      set(${out_var} "${name}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out_var} "" PARENT_SCOPE)
endfunction()

# How to compile a version source away from the headers, which other links
# may bump meanwhile: a copy of the source (`real`, which `command`
# compiles through `link`, the file that includes it), in `folder`, that
# stands to a copy of each header as the source stands to the header, so
# that its own #include finds the copy; -iquote finds its other files in its
# own folder, which the compile searched first. Sets <prefix>_command ("" where
# it cannot be: a compiler without -iquote, a command with quote folders of
# its own, a source that includes no header by a relative name),
# <prefix>_copy, the source's copy, and <prefix>_header_<i>, where the copy
# of header i goes ("" for one that it does not include so).
function(_quorbel_away_from_headers real link command iquote headers folder prefix)
  set(${prefix}_command "" PARENT_SCOPE)
  _quorbel_regex_escape("${link}" link_re)
  if(NOT iquote OR command MATCHES " -iquote| -I-( |$)" OR NOT command MATCHES " ${link_re}( |$)")
    return()
  endif()
  # A byte-order mark counts only at the start of a file.
  file(READ "${real}" start LIMIT 3 HEX)
  if(start STREQUAL "efbbbf")
    return()
  endif()
  set(up "")
  set(any FALSE)
  set(count 0)
  foreach(header IN LISTS headers)
    _quorbel_direct_include("${real}" "${header}" name_${count})
    set(ups "")
    if(name_${count} MATCHES "^((\\.\\./)+)")
      set(ups "${CMAKE_MATCH_1}")
    endif()
    string(LENGTH "${ups}" length)
    string(LENGTH "${up}" longest)
    if(length GREATER longest)
      set(up "${ups}")
    endif()
    if(NOT name_${count} STREQUAL "")
      set(any TRUE)
    endif()
    math(EXPR count "${count} + 1")
  endforeach()
  if(NOT any)
    return()
  endif()
  string(REPLACE "../" "d/" down "${up}")
  cmake_path(GET link FILENAME name)
  set(copy "${folder}/${down}${name}")
  cmake_path(GET copy PARENT_PATH copy_folder)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    set(place "")
    if(NOT name_${i} STREQUAL "")
      cmake_path(ABSOLUTE_PATH name_${i} BASE_DIRECTORY "${copy_folder}" NORMALIZE
        OUTPUT_VARIABLE place)
      cmake_path(GET place PARENT_PATH place_folder)
      file(MAKE_DIRECTORY "${place_folder}")
    endif()
    set(${prefix}_header_${i} "${place}" PARENT_SCOPE)
  endforeach()
  # The copy says where it comes from: the compiler's messages, __FILE__ and
  # the debugger name the source itself.
  file(READ "${real}" text)
  string(REPLACE "\\" "\\\\" line_name "${real}")
  string(REPLACE "\"" "\\\"" line_name "${line_name}")
  file(WRITE "${copy}" "#line 1 \"${line_name}\"\n${text}")
  cmake_path(GET real PARENT_PATH real_folder)
  _quorbel_shell_word("${real_folder}" real_folder_word)
  _quorbel_shell_word("${copy}" copy_word)
  string(REPLACE " ${link}" " -iquote ${real_folder_word} ${copy_word}" command "${command}")
  set(${prefix}_command "${command}" PARENT_SCOPE)
  set(${prefix}_copy "${copy}" PARENT_SCOPE)
endfunction()

# Whether the compiler's list of what a compile read (`entries`) names one
# of `headers`, by its own path or through a link to it.
function(_quorbel_read_any entries headers out_var)
  foreach(header IN LISTS headers)
    cmake_path(GET header FILENAME header_name)
    file(REAL_PATH "${header}" header_file)
    foreach(entry IN LISTS entries)
      cmake_path(GET entry FILENAME entry_name)
      if(entry_name STREQUAL header_name)
        file(REAL_PATH "${entry}" entry_file)
        if(entry_file STREQUAL header_file)
          set(${out_var} TRUE PARENT_SCOPE)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out_var} FALSE PARENT_SCOPE)
endfunction()

# Compiles the version sources `indexes` of the target whose step data is
# `data_file` with the build's own commands, which read the headers: under
# their locks, `lock_files`. One that does not compile gives back the
# numbers, whose hashes `hashes` are.
function(_quorbel_compile_near_headers data_file indexes headers hashes lock_files)
  if(indexes STREQUAL "")
    return()
  endif()
  _quorbel_read_data("${data_file}" d)
  foreach(index IN LISTS indexes)
    cmake_path(SET object NORMALIZE "${d.source.${index}.object}")
    _quorbel_version_command("${object}" "${d.source.${index}.standin}" "${d.source.${index}.rc}"
      "${d.generator}" "${d.make_program}" "${d.top}" "${d.manifest}" command)
    _quorbel_run_command_line("${command}" "${d.top}" status)
    if(NOT status EQUAL 0)
      _quorbel_give_back("${headers}" "${hashes}" "${lock_files}")
      message(FATAL_ERROR "${d.source.${index}.real}, which shows the version of ${d.target}, "
        "did not compile; the build numbers it was to show are given back.")
    endif()
  endforeach()
endfunction()

# The step that a target's link runs through. Under the headers' locks it
# does no more than bump, copy each header where a version source compiled
# away from it finds it, and compile the version sources that cannot be:
# every other link of the headers waits meanwhile.
function(_quorbel_bump_at_link)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "DATA" "COMMAND")
  _quorbel_data_of_command("${arg_DATA}" data_file ${arg_COMMAND})
  if(NOT data_file)
    execute_process(COMMAND ${arg_COMMAND} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      list(JOIN arg_COMMAND " " command)
      message(FATAL_ERROR "The command ${command} failed (${status}).")
    endif()
    return()
  endif()
  _quorbel_read_data("${data_file}" d)
  set(headers "")
  set(index 0)
  while(DEFINED d.header.${index})
    list(APPEND headers "${d.header.${index}}")
    math(EXPR index "${index} + 1")
  endwhile()
  set(standins "")
  set(away "")
  set(near "")
  set(index 0)
  while(DEFINED d.source.${index}.real)
    cmake_path(SET object NORMALIZE "${d.source.${index}.object}")
    _quorbel_version_command("${object}" "${d.source.${index}.standin}" "${d.source.${index}.rc}"
      "${d.generator}" "${d.make_program}" "${d.top}" "${d.manifest}" command)
    _quorbel_version_object("${object}" version_object)
    cmake_path(ABSOLUTE_PATH version_object BASE_DIRECTORY "${d.top}")
    file(REMOVE_RECURSE "${version_object}.away")
    _quorbel_away_from_headers("${d.source.${index}.real}" "${d.source.${index}.link}"
      "${command}" "${d.source.${index}.iquote}" "${headers}" "${version_object}.away"
      away_${index})
    if(away_${index}_command)
      list(APPEND away ${index})
    else()
      list(APPEND near ${index})
    endif()
    list(APPEND standins "${d.source.${index}.standin}")
    math(EXPR index "${index} + 1")
  endwhile()

  _quorbel_lock_headers("${d.lock_folder}" "${headers}" lock_files)
  set(hashes "")
  set(index 0)
  foreach(header lock IN ZIP_LISTS headers lock_files)
    _quorbel_bump("${d.quorbel}" "${header}" "${d.header.${index}.folder}" "${lock}"
      "${d.header.${index}.resources}" "${d.header.${index}.from}")
    file(SHA256 "${header}" hash)
    list(APPEND hashes "${hash}")
    foreach(source IN LISTS away)
      if(away_${source}_header_${index})
        file(COPY_FILE "${header}" "${away_${source}_header_${index}}")
      endif()
    endforeach()
    math(EXPR index "${index} + 1")
  endforeach()
  _quorbel_compile_near_headers("${data_file}" "${near}" "${headers}" "${hashes}" "${lock_files}")
  _quorbel_unlock("${lock_files}")

  set(again "")
  foreach(index IN LISTS away)
    _quorbel_run_command_line("${away_${index}_command}" "${d.top}" status)
    if(NOT status EQUAL 0)
      _quorbel_return_numbers("${d.lock_folder}" "${headers}" "${hashes}")
      message(FATAL_ERROR "${d.source.${index}.real}, which shows the version of ${d.target}, "
        "did not compile; the build numbers it was to show are given back.")
    endif()
    cmake_path(SET object NORMALIZE "${d.source.${index}.object}")
    _quorbel_version_object("${object}" version_object)
    _quorbel_depfile_entries("${version_object}.d" "${d.top}" entries)
    _quorbel_read_any("${entries}" "${headers}" read_header)
    if(read_header)
      list(APPEND again ${index})
    endif()
  endforeach()
  if(NOT again STREQUAL "")
    _quorbel_compile_again("${data_file}" "${again}" "${headers}" "${hashes}" hashes)
  endif()

  set(read "")
  set(drop ${headers})
  set(index 0)
  while(DEFINED d.source.${index}.real)
    cmake_path(SET object NORMALIZE "${d.source.${index}.object}")
    _quorbel_version_object("${object}" version_object)
    _quorbel_depfile_entries("${version_object}.d" "${d.top}" entries)
    list(APPEND read "${d.source.${index}.real}" ${entries})
    list(APPEND drop "${d.source.${index}.link}" "${d.source.${index}.standin}")
    if(away_${index}_command)
      list(APPEND drop "${away_${index}_copy}")
      set(at 0)
      foreach(header IN LISTS headers)
        list(APPEND drop "${away_${index}_header_${at}}")
        math(EXPR at "${at} + 1")
      endforeach()
    endif()
    math(EXPR index "${index} + 1")
  endwhile()
  _quorbel_write_watch("${d.watch_depfile}" "${d.watch_stamp}" "${read}" "${drop}")

  _quorbel_link("${d.target}" "${standins}" "${d.lock_folder}" "${headers}" "${hashes}"
    ${arg_COMMAND})
endfunction()

# A version source compiled away from the headers that read one of them
# after all, through another file that includes it, is compiled again with
# the build's own command, under the locks: where another link has bumped a
# header since this one did, with a number of its own. Sets `hashes_var` to
# the headers' hashes after.
function(_quorbel_compile_again data_file indexes headers hashes hashes_var)
  _quorbel_read_data("${data_file}" d)
  _quorbel_lock_headers("${d.lock_folder}" "${headers}" lock_files)
  set(now "")
  set(index 0)
  foreach(header lock hash IN ZIP_LISTS headers lock_files hashes)
    file(SHA256 "${header}" current)
    if(NOT current STREQUAL hash)
      _quorbel_bump("${d.quorbel}" "${header}" "${d.header.${index}.folder}" "${lock}"
        "${d.header.${index}.resources}" "${d.header.${index}.from}")
      file(SHA256 "${header}" current)
    endif()
    list(APPEND now "${current}")
    math(EXPR index "${index} + 1")
  endforeach()
  _quorbel_compile_near_headers("${data_file}" "${indexes}" "${headers}" "${now}" "${lock_files}")
  _quorbel_unlock("${lock_files}")
  set(${hashes_var} "${now}" PARENT_SCOPE)
endfunction()

# Gives back the numbers that this link took from the headers, under their
# locks again, where no other bump came since.
function(_quorbel_return_numbers lock_folder headers hashes)
  _quorbel_lock_headers("${lock_folder}" "${headers}" lock_files)
  _quorbel_give_back("${headers}" "${hashes}" "${lock_files}")
endfunction()

# Runs the link's command with the version objects in place of the
# stand-ins' objects; a link that fails gives back the numbers it took.
function(_quorbel_link target standins lock_folder headers hashes)
  _quorbel_link_with_version_objects("${standins}" command copies ${ARGN})
  execute_process(COMMAND ${command} RESULT_VARIABLE status)
  if(copies)
    file(REMOVE ${copies})
  endif()
  if(NOT status EQUAL 0)
    _quorbel_return_numbers("${lock_folder}" "${headers}" "${hashes}")
    message(FATAL_ERROR "The link of ${target} failed; the build numbers it took are given "
      "back, unless another link has bumped the header since.")
  endif()
endfunction()

# The bump of EVERY_BUILD.
function(_quorbel_bump_now)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "DATA" "")
  _quorbel_read_data("${arg_DATA}" d)
  _quorbel_lock_headers("${d.lock_folder}" "${d.header.0}" lock_files)
  _quorbel_bump("${d.quorbel}" "${d.header.0}" "${d.header.0.folder}" "${lock_files}"
    "${d.header.0.resources}" "${d.header.0.from}")
  file(TOUCH "${d.stamp}")
endfunction()

# The build number that QUORBEL_BUILD_NUMBER gives, written into the header
# by Quorbel itself, with the version of the header's first line (with
# FROM, of the committed file's): its first line with the number before,
# then one run. A header that holds that version already stays as it is.
function(_quorbel_give)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "DATA" "")
  _quorbel_read_data("${arg_DATA}" d)
  set(header "${d.header.0}")
  _quorbel_lock_headers("${d.lock_folder}" "${header}" lock_files)
  set(source "${header}")
  if(d.header.0.from)
    set(source "${d.header.0.from}")
  endif()
  _quorbel_fields_of("${source}" committed)
  if(committed_fields STREQUAL "")
    message(FATAL_ERROR "${source} holds no version that Quorbel can read, so no build number "
      "can be written into ${header}.")
  endif()
  # Quorbel writes a number without the zeros that may lead a given one.
  math(EXPR number "${d.number}")
  set(version "${committed_fields},${number}")
  set(text "#define FILEVER        ${version}\n#define PRODUCTVER     ${version}\n")
  string(APPEND text "#define STRFILEVER     \"${version}\\0\"\n")
  string(APPEND text "#define STRPRODUCTVER  \"${version}\\0\"\n\n")
  set(was "")
  if(EXISTS "${header}")
    file(READ "${header}" was)
  endif()
  if(NOT was STREQUAL text)
    math(EXPR before "${number} - 1")
    file(WRITE "${header}" "#define FILEVER        ${committed_fields},${before}\n")
    file(MAKE_DIRECTORY "${d.header.0.folder}")
    execute_process(COMMAND "${d.quorbel}" "${header}" WORKING_DIRECTORY "${d.header.0.folder}"
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "Quorbel could not write build number ${number} into ${header} "
        "(status ${status}, with its message above).")
    endif()
  endif()
  file(TOUCH "${d.stamp}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -P QuorbelBumpStep.cmake -- <mode> <data> [<command>...]
  set(arguments "")
  math(EXPR last "${CMAKE_ARGC} - 1")
  set(after_separator FALSE)
  foreach(index RANGE 1 ${last})
    if(after_separator)
      list(APPEND arguments "${CMAKE_ARGV${index}}")
    elseif(CMAKE_ARGV${index} STREQUAL "--")
      set(after_separator TRUE)
    endif()
  endforeach()
  list(POP_FRONT arguments mode data)
  if(mode STREQUAL "link")
    _quorbel_bump_at_link(DATA "${data}" COMMAND ${arguments})
  elseif(mode STREQUAL "now")
    _quorbel_bump_now(DATA "${data}")
  elseif(mode STREQUAL "give")
    _quorbel_give(DATA "${data}")
  endif()
endif()

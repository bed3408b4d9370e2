# The version header as Quorbel reads and writes it, for quorbel_bump_build()
# at configure time and its step at build time: both must take exactly the
# first lines that Quorbel takes.
include_guard(GLOBAL)

# Quorbel reads text as its platform does: on Windows a CR right before a
# line feed is dropped and a Ctrl-Z ends the file. The Quorbel that the
# build runs is the build machine's, so the reader follows the host.
if(NOT DEFINED _QUORBEL_WINDOWS_TEXT)
  set(_QUORBEL_WINDOWS_TEXT ${CMAKE_HOST_WIN32})
endif()

# The lines of `text` as a list, each with its semicolons and square brackets
# held as other characters, since a list splits at a semicolon, and not
# between brackets; _quorbel_line_text() gives a line back as it was.
function(_quorbel_lines text out_var)
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(_quorbel_line_text line out_var)
  string(ASCII 1 semicolon)
  string(ASCII 2 open)
  string(ASCII 3 close)
  string(REPLACE "${semicolon}" ";" line "${line}")
  string(REPLACE "${open}" "[" line "${line}")
  string(REPLACE "${close}" "]" line "${line}")
  set(${out_var} "${line}" PARENT_SCOPE)
endfunction()

# Reads the header at `file`: sets <prefix>_first, its first line up to the
# first line feed or NUL, byte for byte; <prefix>_rest, the text after that
# line feed; <prefix>_nul, whether the header holds a NUL byte anywhere; and
# <prefix>_too_long, whether it is longer than a header of five lines can
# sensibly be (1 MiB), in which case nothing of it is read.
function(_quorbel_read_header file prefix)
  set(limit 1048576)
  file(SIZE "${file}" size)
  set(first "")
  set(rest "")
  set(nul FALSE)
  if(size LESS_EQUAL limit)
    # CMake reads text without a carriage return before each line feed, and a
    # value's text ends at a NUL byte: the bytes themselves tell of both.
    file(READ "${file}" hex HEX)
    file(READ "${file}" text)
    if(_QUORBEL_WINDOWS_TEXT AND hex MATCHES "^((..)*)1a")
      set(hex "${CMAKE_MATCH_1}")
      string(ASCII 26 ctrl_z)
      string(FIND "${text}" "${ctrl_z}" end)
      string(SUBSTRING "${text}" 0 ${end} text)
    endif()
    if(hex MATCHES "^(..)*00")
      set(nul TRUE)
    endif()
    string(FIND "${text}" "\n" line_feed)
    if(line_feed EQUAL -1)
      set(first "${text}")
    else()
      string(SUBSTRING "${text}" 0 ${line_feed} first)
      math(EXPR after "${line_feed} + 1")
      string(SUBSTRING "${text}" ${after} -1 rest)
      string(LENGTH "${first}" length)
      math(EXPR offset "2 * ${length}")
      string(SUBSTRING "${hex}" ${offset} 4 ending)
      if(ending STREQUAL "0d0a" AND NOT _QUORBEL_WINDOWS_TEXT)
        string(APPEND first "\r")
      endif()
    endif()
  endif()
  set(${prefix}_first "${first}" PARENT_SCOPE)
  set(${prefix}_rest "${rest}" PARENT_SCOPE)
  set(${prefix}_nul ${nul} PARENT_SCOPE)
  if(size GREATER limit)
    set(${prefix}_too_long TRUE PARENT_SCOPE)
  else()
    set(${prefix}_too_long FALSE PARENT_SCOPE)
  endif()
endfunction()

# Reads the version from a first line as Quorbel does: tokens are runs of
# anything but commas and spaces; tokens 3 to 5 are the fields, and token 6
# gives the build number by the rule of atoi (white space but the space,
# a sign, then digits; no digit reads 0). Sets <prefix>_status to "version",
# "no_version" (fewer than six tokens) or "out_of_range" (a number outside
# the signed 32-bit range, or 2147483647, which cannot be raised); and for a
# version <prefix>_number, the build number in plain decimal, and
# <prefix>_version, the version as Quorbel writes it ("1,4,0,42").
function(_quorbel_parse_first_line first prefix)
  _quorbel_lines("${first}" first)
  string(REGEX MATCHALL "[^, ]+" tokens "${first}")
  list(LENGTH tokens count)
  set(status no_version)
  set(number "")
  set(version "")
  if(count GREATER_EQUAL 6)
    list(GET tokens 5 token)
    string(ASCII 11 vertical_tab)
    string(ASCII 12 form_feed)
    string(ASCII 13 carriage_return)
    string(ASCII 9 tab)
    set(sign "")
    set(digits "")
    if(token MATCHES "^[${tab}${carriage_return}${vertical_tab}${form_feed}]*([+-]?)0*([0-9]*)")
      set(sign "${CMAKE_MATCH_1}")
      set(digits "${CMAKE_MATCH_2}")
    endif()
    string(LENGTH "${digits}" length)
    set(status version)
    if(length EQUAL 0)
      set(number 0)
    elseif(length GREATER 10)
      set(status out_of_range)
    elseif(sign STREQUAL "-")
      if(digits GREATER 2147483648)
        set(status out_of_range)
      else()
        set(number "-${digits}")
      endif()
    elseif(digits GREATER_EQUAL 2147483647)
      set(status out_of_range)
    else()
      set(number "${digits}")
    endif()
    if(status STREQUAL "version")
      list(SUBLIST tokens 2 3 fields)
      list(APPEND fields "${number}")
      list(JOIN fields "," version)
      _quorbel_line_text("${version}" version)
    endif()
  endif()
  set(${prefix}_status "${status}" PARENT_SCOPE)
  set(${prefix}_number "${number}" PARENT_SCOPE)
  set(${prefix}_version "${version}" PARENT_SCOPE)
endfunction()

# The build number in the header at `file`, as Quorbel reads it, or "".
function(_quorbel_build_number_of file out_var)
  _quorbel_read_header("${file}" header)
  _quorbel_parse_first_line("${header_first}" first)
  set(${out_var} "${first_number}" PARENT_SCOPE)
endfunction()

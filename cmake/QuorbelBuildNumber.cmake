# _quorbel_build_number(<first line> <out_var>): the build number in a
# header's first line as Quorbel reads it (the sixth token, split at commas
# and spaces, by the rule of atoi), or "" where there is none. Shared by
# quorbel_bump_build() at configure time and its step script at build time.
include_guard(GLOBAL)

function(_quorbel_build_number first out_var)
  string(REGEX MATCHALL "[^, ]+" tokens "${first}")
  list(LENGTH tokens count)
  set(number "")
  if(count GREATER_EQUAL 6)
    list(GET tokens 5 token)
    string(ASCII 11 vertical_tab)
    string(ASCII 12 form_feed)
    if(token MATCHES "^[\t\r${vertical_tab}${form_feed}]*([+-]?[0-9]+)")
      set(number "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out_var} "${number}" PARENT_SCOPE)
endfunction()

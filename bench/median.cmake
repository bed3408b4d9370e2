# The median of a list of whole numbers (the middle one, or the upper of the
# two middle ones).
function(median values out_var)
  list(SORT values COMPARE NATURAL)
  list(LENGTH values count)
  math(EXPR middle "${count} / 2")
  list(GET values ${middle} value)
  set(${out_var} ${value} PARENT_SCOPE)
endfunction()

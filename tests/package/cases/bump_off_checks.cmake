# With QUORBEL_BUMP=OFF nothing writes the header, so it must hold all four
# definitions; it is still refused where Quorbel could not own it, and where
# it does not exist.
use_project(checks)
set(settings ${quorbel_settings} -DQUORBEL_BUMP=OFF)
file(WRITE "${source}/version.h" "#define FILEVER        1,0,0,0\n")
configure_fails("with QUORBEL_BUMP off nothing writes ${source}/version.h, and it does not define PRODUCTVER" ${settings})
file(WRITE "${source}/version.h" "#ifndef VERSION_H\n")
configure_fails("the first line of this one holds no version" ${settings})
file(REMOVE "${source}/version.h")
configure_fails("the header ${source}/version.h does not exist" ${settings})
write_header("${source}/version.h" "1,0,0,0")
file(REMOVE_RECURSE "${build}")
configure(${settings})

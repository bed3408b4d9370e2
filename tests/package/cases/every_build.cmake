# EVERY_BUILD bumps on every build, nothing changed or not, and both programs
# of the header show that build's number; in a unity build too, whose file
# would otherwise hold the sources that show the version.
use_project(consumer)
set(header "${source}/version.h")
foreach(unity OFF ON)
  write_header("${header}" "1,0,0,0")
  file(REMOVE_RECURSE "${build}")
  configure(${quorbel_settings} -DCONSUMER_EVERY_BUILD=ON
    -DCMAKE_UNITY_BUILD=${unity})
  foreach(number 1 2 3)
    build()
    expect_header("${header}" "1,0,0,${number}")
    expect_prints("${build}/${config_dir}app" "1,0,0,${number}")
    expect_prints("${build}/${config_dir}installer" "1,0,0,${number}")
  endforeach()
endforeach()

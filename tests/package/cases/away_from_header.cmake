# A link compiles its version source away from the header, which the other
# links of the header may bump meanwhile: the header's lock is free while it
# compiles, the program shows its link's number, and __FILE__ names the
# version source itself. A version source that reads the header only through
# another file is compiled under the lock; one that reads it through another
# file as well is compiled again under the lock, with a number of its own
# where another link has bumped meanwhile.
#
# A compiler launcher records, for each compile of a version source, whether
# the header's lock was free, and during the first compile of twice's it
# bumps the header as another link would.
write_project(CMakeLists.txt "
set(CMAKE_CXX_COMPILER_LAUNCHER sh \${CMAKE_CURRENT_SOURCE_DIR}/probe.sh \${CMAKE_COMMAND}
  \${CMAKE_CURRENT_SOURCE_DIR}/probe.cmake \${CMAKE_CURRENT_BINARY_DIR} $<TARGET_FILE:Quorbel::step>)
foreach(program app through twice)
  add_executable(\${program} \${program}.cpp \${program}_version.cpp)
  quorbel_bump_build(\${program} HEADER version.h SOURCES \${program}_version.cpp)
endforeach()
")
file(WRITE "${source}/shown.h" "#include \"version.h\"\n")
file(WRITE "${source}/app_version.cpp" "#include \"version.h\"\n
const char* appVersion() { return STRFILEVER; }
const char* appFile() { return __FILE__; }\n")
version_source(through_version.cpp throughVersion shown.h)
file(WRITE "${source}/twice_version.cpp" "#include \"version.h\"\n#include \"shown.h\"\n
const char* twiceVersion() { return STRFILEVER; }\n")
file(WRITE "${source}/probe.sh" [[
cmake=$1 probe=$2 build=$3 step=$4
shift 4
previous=
for argument in "$@"; do
  case $previous,$argument in
    -o,*_version.cpp.version.o) "$cmake" "-DOBJECT=$argument" "-DBUILD=$build" "-DSTEP=$step" -P "$probe" ;;
  esac
  previous=$argument
done
exec "$@"
]])
file(WRITE "${source}/probe.cmake" [[
set(data "${BUILD}/quorbel/data.txt")
foreach(field IN ITEMS quorbel header.0 header.0.folder)
  file(STRINGS "${data}" line REGEX "^${field}=" LIMIT_COUNT 1)
  string(REGEX REPLACE "^[^=]*=" "" ${field} "${line}")
endforeach()
set(header "${header.0}")
cmake_path(GET OBJECT FILENAME name)
string(REGEX REPLACE "_version.*" "" name "${name}")
set(records "${BUILD}/probe.txt")
set(seen "")
if(EXISTS "${records}")
  file(READ "${records}" seen)
endif()
# The header's lock, as the bumps take it: free, or held by the link.
execute_process(COMMAND "${STEP}" lock --try "${header}" -- true RESULT_VARIABLE status)
if(status EQUAL 0)
  file(APPEND "${records}" "${name} free\n")
  if(name STREQUAL "twice" AND NOT seen MATCHES "twice")
    execute_process(COMMAND "${STEP}" lock "${header}" -- "${quorbel}" "${header}"
      WORKING_DIRECTORY "${header.0.folder}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
else()
  file(APPEND "${records}" "${name} held\n")
endif()
]])
write_header("${source}/version.h" "1,0,0,0")
main_source(app.cpp appVersion appFile)
main_source(through.cpp throughVersion)
main_source(twice.cpp twiceVersion)
configure()

function(expect_records expected)
  file(READ "${build}/probe.txt" records)
  if(NOT records STREQUAL expected)
    message(FATAL_ERROR "the version sources compiled with the header's lock\n${records}"
      "instead of\n${expected}")
  endif()
endfunction()

build(--target app)
expect_prints("${build}/${config_dir}app" "1,0,0,1 ${source}/app_version.cpp")
expect_records("app free\n")

build(--target through)
expect_prints("${build}/${config_dir}through" "1,0,0,2")
expect_records("app free\nthrough held\n")

# twice's link takes 3; the launcher takes 4 while twice's compile reads it.
build(--target twice)
expect_header("${source}/version.h" "1,0,0,5")
expect_prints("${build}/${config_dir}twice" "1,0,0,5")
expect_records("app free\nthrough held\ntwice free\ntwice held\n")

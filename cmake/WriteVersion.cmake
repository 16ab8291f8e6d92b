# Writes the version record from the project's version and the git revision. Run at every
# build; the file is rewritten only when its text changes, so nothing rebuilds needlessly.
# Inputs: SOURCE_DIR, OUT, MAJOR, MINOR, BUILD.
set(branch "local")
set(commit "unknown")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --abbrev-ref HEAD WORKING_DIRECTORY "${SOURCE_DIR}"
                  OUTPUT_VARIABLE b OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rb)
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --short=12 HEAD WORKING_DIRECTORY "${SOURCE_DIR}"
                  OUTPUT_VARIABLE c OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(rb EQUAL 0 AND b)
    set(branch "${b}")
  endif()
  if(rc EQUAL 0 AND c)
    set(commit "${c}")
  endif()
endif()
set(build_number "$ENV{VERMELO_BUILD_NUMBER}")
if(NOT build_number MATCHES "^[0-9]+$")
  set(build_number 0)
endif()
# Branch names are designer-visible text; keep them to safe characters inside the JSON.
string(REGEX REPLACE "[^A-Za-z0-9._/-]" "_" branch "${branch}")
set(text "{\n  \"type\": \"VersionData\",\n  \"VersionMajor\": ${MAJOR},\n  \"VersionMinor\": ${MINOR},\n  \"VersionBuild\": ${BUILD},\n  \"CloudBuildNumber\": ${build_number},\n  \"Branch\": \"${branch}\",\n  \"CommitId\": \"${commit}\"\n}\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()

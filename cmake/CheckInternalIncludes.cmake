# The scene-file library's internal/ headers are its own: only the library, its tests (with the
# generator of their random worlds, which draws each joint key from its kind's table) and its
# fuzzers include them, so that a change inside the library cannot break the code that uses it.
# This check stops the configure step when any other source includes one, by its path or by its
# bare name. It also runs as a script on any tree laid out like this one:
#   cmake -DROOT=folder -P CheckInternalIncludes.cmake
set(halvex_internal_dir "Testbed/Framework/Halvex/internal")
set(halvex_internal_users
  "Testbed/Framework/Halvex/" "tests/halvex/" "tests/worlds/" "fuzz/")

function(check_internal_includes root)
  file(GLOB internal_headers RELATIVE "${root}/${halvex_internal_dir}"
    "${root}/${halvex_internal_dir}/*")
  list(TRANSFORM internal_headers REPLACE "\\." "\\\\.")
  list(JOIN internal_headers "|" names)
  set(include "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(internal "${include}([^>\"]*/internal/|([^>\"]*/)?(${names})[>\"])")

  # Every folder of the tree but hidden ones and build folders.
  file(GLOB tops RELATIVE "${root}" "${root}/*")
  set(offenders)
  foreach(top ${tops})
    if(top MATCHES "^\\." OR NOT IS_DIRECTORY "${root}/${top}"
       OR EXISTS "${root}/${top}/CMakeCache.txt")
      continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE "${root}"
      "${root}/${top}/*.h" "${root}/${top}/*.hpp" "${root}/${top}/*.c" "${root}/${top}/*.cc"
      "${root}/${top}/*.cpp")
    foreach(source ${sources})
      set(allowed FALSE)
      foreach(user ${halvex_internal_users})
        string(FIND "${source}" "${user}" at)
        if(at EQUAL 0)
          set(allowed TRUE)
        endif()
      endforeach()
      if(NOT allowed)
        file(STRINGS "${root}/${source}" lines REGEX "${internal}")
        if(lines)
          list(APPEND offenders "${source}")
        endif()
      endif()
    endforeach()
  endforeach()
  if(offenders)
    list(JOIN offenders ", " offenders)
    message(FATAL_ERROR "${offenders}: includes a header of ${halvex_internal_dir}, which only "
      "the scene-file library, its tests and its fuzzers may include; use Halvex.h")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  check_internal_includes("${ROOT}")
endif()

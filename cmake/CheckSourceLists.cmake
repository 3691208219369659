# Targets list their sources by name. This check stops the configure step when a folder holds a
# file that no list names, so that a new source or test is never silently left out of the build.
#   check_source_lists(FOLDER PATTERN LISTED...), LISTED relative to the calling folder
function(check_source_lists folder pattern)
  file(GLOB present RELATIVE "${folder}" "${folder}/${pattern}")
  set(listed)
  foreach(entry ${ARGN})
    get_filename_component(entry "${entry}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH entry "${folder}" "${entry}")
    list(APPEND listed "${entry}")
  endforeach()
  list(REMOVE_ITEM present ${listed})
  if(present)
    message(FATAL_ERROR "${folder} holds ${present}, which no source list names")
  endif()
endfunction()

# The one list of scenes, Testbed/Tests/scenes.json, read by the native and the web build alike:
#   testbed_scene_list(TESTS_DIR SOURCES_VAR)
# writes the registry (g_testEntries) and each scene's keys (g_sceneKeys) from the list into the
# calling folder's build folder,
# stops the configure step when TESTS_DIR holds a .cpp file the list does not name, and sets
# SOURCES_VAR to the registry and every scene's sources. Editing the list reconfigures.
function(testbed_scene_list tests_dir sources_var)
  set(list_file "${tests_dir}/scenes.json")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")
  file(READ "${list_file}" list_text)
  string(JSON count ERROR_VARIABLE error LENGTH "${list_text}" scenes)
  if(error OR count EQUAL 0)
    message(FATAL_ERROR "${list_file}: no scenes (${error})")
  endif()

  set(sources)
  set(scene_includes)
  set(scene_rows)
  set(scene_keys)
  math(EXPR last "${count} - 1")
  foreach(row RANGE ${last})
    foreach(field name class header keys)
      string(JSON ${field} ERROR_VARIABLE error GET "${list_text}" scenes ${row} ${field})
      if(error OR ("${${field}}" STREQUAL "" AND NOT field STREQUAL "keys"))
        message(FATAL_ERROR "${list_file}: scene ${row} has no ${field}")
      endif()
    endforeach()
    string(JSON source_count ERROR_VARIABLE error LENGTH "${list_text}" scenes ${row} sources)
    if(NOT error AND source_count GREATER 0)
      math(EXPR last_source "${source_count} - 1")
      foreach(index RANGE ${last_source})
        string(JSON source GET "${list_text}" scenes ${row} sources ${index})
        list(APPEND sources "${tests_dir}/${source}")
      endforeach()
    endif()
    foreach(field name keys)
      string(REPLACE "\\" "\\\\" ${field} "${${field}}")
      string(REPLACE "\"" "\\\"" ${field} "${${field}}")
    endforeach()
    string(APPEND scene_includes "#include \"Tests/${header}\"\n")
    string(APPEND scene_rows "    {\"${name}\", ${class}::Create, ${class}::k_params},\n")
    string(APPEND scene_keys "    {\"${name}\", \"${keys}\"},\n")
  endforeach()
  check_source_lists("${tests_dir}" "*.cpp" ${sources})

  set(registry "${CMAKE_CURRENT_BINARY_DIR}/TestEntries.cpp")
  configure_file("${tests_dir}/TestEntries.cpp.in" "${registry}" @ONLY)
  set(${sources_var} "${registry}" ${sources} PARENT_SCOPE)
endfunction()

# The load the scene benchmark stresses each scene with, from its "benchLoad" in the same list
# (bombs 50 and 200 when it has none):
#   testbed_scene_bench_loads(LIST_FILE OUTPUT)
# writes OUTPUT, a header of rows {"name", "kind", {count, count}}, and stops the configure step
# on a kind that is not bombs, boxes or arrows or on counts that are not two.
function(testbed_scene_bench_loads list_file output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")
  file(READ "${list_file}" list_text)
  string(JSON count LENGTH "${list_text}" scenes)
  math(EXPR last "${count} - 1")
  set(scene_loads)
  foreach(row RANGE ${last})
    string(JSON name GET "${list_text}" scenes ${row} name)
    set(kind bombs)
    set(counts 50 200)
    string(JSON load ERROR_VARIABLE missing GET "${list_text}" scenes ${row} benchLoad)
    if(NOT missing)
      string(JSON kind GET "${load}" kind)
      string(JSON count_length LENGTH "${load}" counts)
      if(NOT count_length EQUAL 2)
        message(FATAL_ERROR "${list_file}: scene ${row} needs two benchLoad counts")
      endif()
      string(JSON smaller GET "${load}" counts 0)
      string(JSON larger GET "${load}" counts 1)
      set(counts ${smaller} ${larger})
    endif()
    if(NOT kind MATCHES "^(bombs|boxes|arrows)$")
      message(FATAL_ERROR "${list_file}: scene ${row} has benchLoad kind '${kind}', not bombs, boxes or arrows")
    endif()
    string(REPLACE "\\" "\\\\" name "${name}")
    string(REPLACE "\"" "\\\"" name "${name}")
    list(JOIN counts ", " counts)
    string(APPEND scene_loads "    {\"${name}\", \"${kind}\", {${counts}}},\n")
  endforeach()
  file(CONFIGURE OUTPUT "${output}" CONTENT "// Written by the build from the list of scenes (Testbed/Tests/scenes.json).
#pragma once

struct SceneLoad
{
    const char* scene;
    const char* kind;
    int counts[2];
};

constexpr SceneLoad k_sceneLoads[] = {
${scene_loads}};
" @ONLY)
endfunction()

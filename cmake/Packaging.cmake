# Debian packages (cpack -G DEB in the build folder):
#   zelvan-testbed  the application, scenefile and testbed-run, the race track (component runtime)
#   libhalvex-dev   the scene-file library's header, static library, CMake and pkg-config files
#                   (component dev)
#   libhalvex1      the shared library, when built with BUILD_SHARED_LIBS=ON (component lib)
# The runtime package's dependencies come from the libraries its programs link (dpkg-shlibdeps);
# ImGui is linked statically (Debian ships only libimgui.a), so nothing installed needs it.
set(doc_dir "${CMAKE_INSTALL_DATADIR}/doc")
install(FILES LICENSE DESTINATION "${doc_dir}/zelvan-testbed" COMPONENT runtime)
install(FILES LICENSE CHANGELOG.md docs/scene-format.md
  DESTINATION "${doc_dir}/libhalvex-dev" COMPONENT dev)

# The application's package carries the project's version, the library's packages the library's.
get_target_property(halvex_version halvex VERSION)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_HALVEX_VERSION "${halvex_version}")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/PackageVersions.cmake")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Zelvan testbed developers <testbed@zelvan.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME zelvan-testbed)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION science)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# The pictures' module opens Mesa's EGL and software GL at run time, which no program links.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libegl-mesa0, libgl1-mesa-dri")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "Box2D physics demonstrations\n Nine interactive scenes in an OpenGL window, the headless runner testbed-run and the\n scene-file tool scenefile.")

# The library's headers include Box2D's and JsonCpp's, so the development package needs theirs.
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libhalvex-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libbox2d-dev (>= 2.4), libjsoncpp-dev")
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "JSON scene files for Box2D worlds - development files\n Halvex builds a Box2D world from a JSON document, names its bodies, fixtures and joints\n and writes a world back out. Found by CMake (halvex::halvex) and pkg-config (halvex).")

if(BUILD_SHARED_LIBS)
  list(APPEND CPACK_COMPONENTS_ALL lib)
  set(CPACK_DEBIAN_LIB_PACKAGE_NAME "libhalvex${PROJECT_VERSION_MAJOR}")
  set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_LIB_PACKAGE_SHLIBDEPS ON)
  set(CPACK_COMPONENT_LIB_DESCRIPTION "JSON scene files for Box2D worlds - shared library")
  set(halvex_package
    "${CPACK_DEBIAN_LIB_PACKAGE_NAME} (= ${halvex_version}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
  string(APPEND CPACK_DEBIAN_DEV_PACKAGE_DEPENDS ", ${halvex_package}")
  # The programs link the shared library too, which no installed package provides yet.
  string(APPEND CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS ", ${halvex_package}")
  get_target_property(halvex_build_dir halvex BINARY_DIR)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${halvex_build_dir}")
endif()

include(CPack)

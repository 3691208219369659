# The libraries the scene-file library builds on, found the same way when it is built and when a
# project uses an installed copy: halvex_require is find_package(... REQUIRED) in the build and
# find_dependency in halvexConfig.cmake. Sets HALVEX_DEPENDENCY_TARGETS (linked publicly) and
# HALVEX_PKG_CONFIG_REQUIRES (the pkg-config modules of the same libraries).
halvex_require(box2d 2.4)
set(HALVEX_DEPENDENCY_TARGETS box2d::box2d)
set(HALVEX_PKG_CONFIG_REQUIRES "box2d >= 2.4")

# JsonCpp through its CMake package, or through pkg-config where it ships none.
find_package(jsoncpp CONFIG QUIET)
if(TARGET JsonCpp::JsonCpp)
  list(APPEND HALVEX_DEPENDENCY_TARGETS JsonCpp::JsonCpp)
else()
  halvex_require(PkgConfig)
  pkg_check_modules(HALVEX_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
  list(APPEND HALVEX_DEPENDENCY_TARGETS PkgConfig::HALVEX_JSONCPP)
endif()
string(APPEND HALVEX_PKG_CONFIG_REQUIRES ", jsoncpp")

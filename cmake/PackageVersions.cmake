# Read by cpack. CPack's Debian generator gives every component package the one version; the
# library's packages take the library's instead, put in place wherever the generator reads the
# version of a package it has named for the library.
macro(halvex_package_version variable access value)
  set(halvex_package_version "${CPACK_HALVEX_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
  if("${access}" STREQUAL "READ_ACCESS" AND CPACK_DEBIAN_PACKAGE_NAME MATCHES "^libhalvex"
     AND NOT "${value}" STREQUAL "${halvex_package_version}")
    set(CPACK_DEBIAN_PACKAGE_VERSION "${halvex_package_version}")
  endif()
endmacro()
variable_watch(CPACK_DEBIAN_PACKAGE_VERSION halvex_package_version)

# Third-party packages, all from Debian.
find_package(PkgConfig REQUIRED)
pkg_check_modules(OMNIORB REQUIRED IMPORTED_TARGET omniORB4 omniDynamic4 omnithread4)
find_program(OMNIIDL omniidl REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
# omniORB's SSL transport has no pkg-config module: an imported target, linked
# only to the plug-in that loads it at run time (platform/orbssl).
find_library(OMNISSLTP_LIBRARY omnisslTP4 REQUIRED)
add_library(omniORB::omnisslTP4 UNKNOWN IMPORTED)
set_target_properties(omniORB::omnisslTP4 PROPERTIES IMPORTED_LOCATION ${OMNISSLTP_LIBRARY})
if(ZEP_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ZEP_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

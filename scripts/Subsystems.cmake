# The subsystem folders: glim_add_subsystems(<folder>...) adds src/<folder> for each, lowest
# first. Every folder named must be there with its CMakeLists.txt: a missing one fails the
# configure, naming each that is missing, instead of building the suite without that library;
# so does a folder whose CMakeLists.txt makes no library glim_<folder>.
function(glim_add_subsystems)
  set(missing)
  foreach(sub IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${sub}/CMakeLists.txt)
      list(APPEND missing src/${sub}/CMakeLists.txt)
    endif()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " shown)
    message(FATAL_ERROR "Subsystem libraries without their CMakeLists.txt:\n  ${shown}\n"
      "Every folder of GLIM_SUBSYSTEMS is a library of the suite: restore it, or take it out of the list.")
  endif()
  foreach(sub IN LISTS ARGN)
    add_subdirectory(${PROJECT_SOURCE_DIR}/src/${sub} ${PROJECT_BINARY_DIR}/src/${sub})
    if(NOT TARGET glim_${sub})
      message(FATAL_ERROR "src/${sub}/CMakeLists.txt makes no library glim_${sub} (glim_library(glim_${sub} ...))")
    endif()
  endforeach()
endfunction()

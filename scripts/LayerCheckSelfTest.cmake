# The layer check's own test: on a small tree (tests/support/layercheck) with one arrow pointing
# up, one widget header in a window-free library and one include of a folder that is no
# library, the check fails and names exactly those three includes with their lines; the includes
# that keep the layers are not named.
#   cmake -DGLIM_SOURCE_DIR=<tree> -DGLIM_WIDGET_HEADERS=<QtWidgets folder> -P LayerCheckSelfTest.cmake
cmake_minimum_required(VERSION 3.25)
set(fixture "${GLIM_SOURCE_DIR}/tests/support/layercheck")
execute_process(COMMAND ${CMAKE_COMMAND} -DGLIM_SOURCE_DIR=${fixture} -DGLIM_WIDGET_HEADERS=${GLIM_WIDGET_HEADERS}
                        -P ${CMAKE_CURRENT_LIST_DIR}/LayerCheck.cmake
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
set(faults)
if(rc EQUAL 0)
  list(APPEND faults "the check passed a tree that breaks the layers")
endif()
foreach(expected
    "src/low/Low.cpp:3: #include \"high/High.h\": glim_high is not among the dependencies of glim_low"
    "src/low/Low.cpp:4: #include <QWidget>: glim_low is CORE and includes a QtWidgets header"
    "src/low/Low.cpp:5: #  include \"tool/Tool.h\": src/tool is no library"
    "LayerCheck: 3 include(s) against the layers of 2 libraries")
  string(FIND "${all}" "${expected}" at)
  if(at LESS 0)
    list(APPEND faults "not reported: ${expected}")
  endif()
endforeach()
foreach(unexpected "src/high/" "src/low/Low.h" "sys/stat.h")
  string(FIND "${all}" "${unexpected}" at)
  if(NOT at LESS 0)
    list(APPEND faults "reported though it keeps the layers: ${unexpected}")
  endif()
endforeach()
if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "Layer check self-test failed:\n  ${faults}\nThe check said:\n${all}")
endif()
message(STATUS "Layer check self-test: the three faults found, nothing else")

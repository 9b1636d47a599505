# The core check's own test: configures tests/support/corecheck, whose CORE libraries reach
# Qt6::Widgets through a dependency, through a private ($<LINK_ONLY:...>) link and by including
# widget headers; the configure must fail and name exactly those, never the window-free one (tidy) nor
# headers QtGui ships too (QAction).
#   cmake -DGLIM_SOURCE_DIR=<tree> -DGLIM_WORK_DIR=<empty folder> [-DGLIM_GENERATOR=Ninja] -P CoreCheckSelfTest.cmake
cmake_minimum_required(VERSION 3.25)
set(fixture "${GLIM_SOURCE_DIR}/tests/support/corecheck")
file(REMOVE_RECURSE "${GLIM_WORK_DIR}")
set(generator)
if(GLIM_GENERATOR)
  set(generator -G "${GLIM_GENERATOR}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${fixture} -B ${GLIM_WORK_DIR} ${generator}
                        -DGLIM_SCRIPTS=${GLIM_SOURCE_DIR}/scripts
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${GLIM_WORK_DIR}")
# CMake wraps long messages: compare with the line breaks and indents taken out.
string(REGEX REPLACE "[ \t\r\n]+" " " all "${out}${err}")
set(faults)
if(rc EQUAL 0)
  list(APPEND faults "the configure passed window-free libraries that need widgets")
endif()
foreach(expected
    "through is CORE but links Qt Widgets: through -> widgety -> Qt6::Widgets"
    "privately is CORE but links Qt Widgets: privately -> hidden -> Qt6::Widgets"
    "includes is CORE but includes.cpp includes <QtWidgets/QLabel>"
    "includes is CORE but includes.cpp includes <QPushButton>")
  string(FIND "${all}" "${expected}" at)
  if(at LESS 0)
    list(APPEND faults "not reported: ${expected}")
  endif()
endforeach()
foreach(unexpected "tidy is CORE" "includes <QAction>" "includes <QImage>" "includes is CORE but links")
  string(FIND "${all}" "${unexpected}" at)
  if(NOT at LESS 0)
    list(APPEND faults "reported though it keeps the rules: ${unexpected}")
  endif()
endforeach()
if(faults)
  string(REPLACE ";" "\n  " faults "${faults}")
  message(FATAL_ERROR "Core check self-test failed:\n  ${faults}\nThe configure said:\n${out}${err}")
endif()
message(STATUS "Core check self-test: the four faults found, nothing else")

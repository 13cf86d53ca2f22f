# A call up a floor fails to link: numkit configured afresh in BIN with the probe
# (floor_probe/calls_up.cpp) in the console floor, whose link must then fail on that call.
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SRC} -B ${BIN} -DCMAKE_CXX_COMPILER=${CXX}
          -DCMAKE_BUILD_TYPE=Release -DNUMKIT_TESTS=OFF -DNUMKIT_WITH_SDL2=OFF
          -DNUMKIT_FLOOR_PROBE=${SRC}/tests/floor_probe/calls_up.cpp -DNUMKIT_FLOOR_PROBE_FLOOR=console
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc)
  message(FATAL_ERROR "configuring the probe's build failed:\n${out}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BIN} --target numkit_floor_console -j 2
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the console floor linked with a call up to linalg's floor in it")
endif()
if(NOT out MATCHES "undefined reference to `multiply_screen")
  message(FATAL_ERROR "the console floor failed to build, but not on the probe's call:\n${out}")
endif()

# Generated code compiles: gencalls.c holds the kit calls in the shapes the
# code generators write.  The test builds it with the system C compiler, as
# a user's program is built (strict C99, warnings as errors, the SDK headers), links
# it against the kit's libraries and runs it.
# It takes the build's own C flags (the sanitizers' among them, which the
# kit's libraries need at link time).
set(gencalls_out ${CMAKE_CURRENT_BINARY_DIR}/gencalls)
separate_arguments(gencalls_flags UNIX_COMMAND "${CMAKE_C_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}")
add_test(NAME kit_generated_calls_compile
  COMMAND ${CMAKE_C_COMPILER} ${gencalls_flags} ${KORVANE_SANITIZE_FLAGS}
          -std=c99 -pedantic -Wall -Wextra -Wstrict-prototypes -Werror
          -I${CMAKE_SOURCE_DIR}/kit -I${CMAKE_SOURCE_DIR}/sdk
          ${CMAKE_CURRENT_SOURCE_DIR}/form/gencalls.c -o ${gencalls_out}
          $<TARGET_FILE:kvkit_term> $<TARGET_FILE:kvkit_menu> $<TARGET_FILE:kvkit_form>
          $<TARGET_FILE:kvkit_core> ${CURSES_LIBRARIES} -lstdc++ -lm)
add_test(NAME kit_generated_calls_link COMMAND ${gencalls_out})
set_tests_properties(kit_generated_calls_compile PROPERTIES FIXTURES_SETUP kit_gencalls_built)
set_tests_properties(kit_generated_calls_link PROPERTIES FIXTURES_REQUIRED kit_gencalls_built)

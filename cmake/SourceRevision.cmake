# Writes the source's revision into OUTPUT as TESSIVAR_REVISION: its git commit, with "-dirty"
# when the tree has changes not committed, "unknown" outside a git checkout (a source
# tarball). The file is touched only when the revision changed, so a build recompiles what
# reads it only then.
#   cmake -DSOURCE=DIR -DOUTPUT=FILE -P SourceRevision.cmake
execute_process(COMMAND git -C "${SOURCE}" rev-parse --short=12 HEAD
                OUTPUT_VARIABLE revision RESULT_VARIABLE failed
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(failed OR revision STREQUAL "")
  set(revision unknown)
else()
  execute_process(COMMAND git -C "${SOURCE}" diff --quiet HEAD -- RESULT_VARIABLE dirty
                  ERROR_QUIET)
  if(dirty)
    string(APPEND revision "-dirty")
  endif()
endif()
file(WRITE "${OUTPUT}.new" "#define TESSIVAR_REVISION \"${revision}\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")

# SPDX-License-Identifier: MIT
# Writes the header of the build tag that ends the caption: the version, then
# after a dash the tag the build is given (TRIANGLE_BUILD_TAG), else the commit
# of the git checkout whose top the source folder is, else the commit that
# git archive wrote into the tarball (packaging/archive-commit), else nothing.
# A source folder that merely lies inside some other git checkout takes
# nothing from that checkout. The file is rewritten only when its text
# changes, so that an unchanged tag rebuilds nothing.
#
# Run at configure time (include) and at every build (cmake -P), with
#   TAG_SOURCE_DIR  the project's source folder
#   TAG_VERSION     the project's version
#   TAG_GIVEN       the tag the build is given, or empty
#   TAG_GIT         the git executable, or empty
#   TAG_INPUT       the header with @TRIANGLE_BUILD_TAG@
#   TAG_OUTPUT      the header to write

set(tag "${TAG_GIVEN}")
if(tag STREQUAL "" AND TAG_GIT)
    execute_process(COMMAND "${TAG_GIT}" -C "${TAG_SOURCE_DIR}" rev-parse --show-toplevel
        OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
        RESULT_VARIABLE failed)
    if(NOT failed)
        file(REAL_PATH "${top}" top)
        file(REAL_PATH "${TAG_SOURCE_DIR}" source)
        if(top STREQUAL source)
            execute_process(COMMAND "${TAG_GIT}" -C "${TAG_SOURCE_DIR}" rev-parse --short=7 HEAD
                OUTPUT_VARIABLE tag OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        endif()
    endif()
endif()
if(tag STREQUAL "" AND EXISTS "${TAG_SOURCE_DIR}/packaging/archive-commit")
    file(STRINGS "${TAG_SOURCE_DIR}/packaging/archive-commit" archived LIMIT_COUNT 1)
    # In a checkout the file holds git archive's placeholder, not a commit.
    string(LENGTH "${archived}" length)
    if(archived MATCHES "^[0-9a-f]+$" AND length GREATER_EQUAL 7)
        string(SUBSTRING "${archived}" 0 7 tag)
    endif()
endif()

set(TRIANGLE_BUILD_TAG "${TAG_VERSION}")
if(NOT tag STREQUAL "")
    string(APPEND TRIANGLE_BUILD_TAG "-${tag}")
endif()
configure_file("${TAG_INPUT}" "${TAG_OUTPUT}" @ONLY)

# Writes a program's manual page from its --help: cmake -DHELP2MAN=... -DGZIP=...
# -DPROGRAM=path -DSUMMARY=text -DINCLUDE=sections.h2m -DCOMMANDS=ON|OFF
# -DOUTPUT=page.1 -P ManualPage.cmake. Writes OUTPUT and OUTPUT.gz.
#
# help2man runs the program through the shell, so its path holds no blanks.
# With COMMANDS, the page gets a COMMANDS section with one subsection per
# command that `PROGRAM --help` lists, each made by help2man from
# `PROGRAM COMMAND --help`: a command added to the program is in the page at
# the next build.
cmake_minimum_required(VERSION 3.25)

get_filename_component(name ${PROGRAM} NAME)
get_filename_component(work ${OUTPUT} DIRECTORY)
set(sections ${work}/${name}.sections.h2m)
file(READ ${INCLUDE} text)

if(COMMANDS)
  execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed")
  endif()
  # The command list: the lines under "Subcommands:", two spaces and a name.
  string(FIND "${help}" "\nSubcommands:\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "${PROGRAM} --help lists no commands")
  endif()
  string(SUBSTRING "${help}" ${at} -1 list)
  string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" names "${list}")
  string(APPEND text "[COMMANDS]\n")
  foreach(entry ${names})
    string(STRIP "${entry}" command)
    set(part ${work}/${name}-${command}.1)
    execute_process(
      COMMAND ${HELP2MAN} --no-info --no-discard-stderr --version-string=x
              --output=${part} "${PROGRAM} ${command}"
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "help2man failed on ${name} ${command}")
    endif()
    file(READ ${part} page)
    file(REMOVE ${part})
    # The command's usage and everything from its description on; the
    # exit codes, which every command repeats, are on the page once.
    string(FIND "${page}" ".SH SYNOPSIS\n" synopsis)
    string(FIND "${page}" ".SH DESCRIPTION\n" description)
    string(FIND "${page}" ".PP\nExit codes:" exits)
    if(synopsis LESS 0 OR description LESS 0)
      message(FATAL_ERROR "help2man made no synopsis or description of ${name} ${command}")
    endif()
    math(EXPR from "${synopsis} + 13")
    math(EXPR length "${description} - ${from}")
    string(SUBSTRING "${page}" ${from} ${length} usage)
    math(EXPR from "${description} + 16")
    if(exits LESS 0)
      string(SUBSTRING "${page}" ${from} -1 body)
    else()
      math(EXPR length "${exits} - ${from}")
      string(SUBSTRING "${page}" ${from} ${length} body)
    endif()
    # Inside a subsection the help's own headings become paragraph titles.
    string(REPLACE ".SH OPTIONS\n" ".PP\n\\fIOptions:\\fR\n" body "${body}")
    string(REGEX REPLACE "\\.SS \"([^\"]*)\"\n" ".PP\n\\\\fI\\1\\\\fR\n" body "${body}")
    string(REPLACE "Positionals:" "Arguments:" body "${body}")
    # help2man takes a description that starts with an option's name for
    # more names of the option (".HP"); the widest gap ends the names.
    string(REGEX REPLACE "\\.HP\n([^\n]*[^ ])   *([^ ][^\n]*)\n" ".TP\n\\1\n\\2\n" body "${body}")
    string(APPEND text ".SS ${command}\n${usage}.PP\n${body}")
  endforeach()
endif()
file(WRITE ${sections} "${text}")

execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --name=${SUMMARY} --include=${sections}
          --output=${OUTPUT} ${PROGRAM}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${name}")
endif()
# Debian keeps manual pages compressed, without a name or time stamp.
execute_process(COMMAND ${GZIP} -9 -n -c ${OUTPUT} OUTPUT_FILE ${OUTPUT}.gz RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${OUTPUT}")
endif()

# Runs the command-line tools end to end on a few synthetic prints: the
# generator must succeed; the demo must finish with 0 (everything ran) and
# show the extractor's own quality score, which differs between the prints;
# the evaluation commands must end with an exit status (0 or 1), never a crash.
#   cmake -DSYNTH=... -DDEMO=... -DEVAL=... -DWORK=... -P tools_smoke.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${SYNTH}" "${WORK}/images" --fingers 2 --impressions 2 --size 220x280 --seed 9
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ridgel-synth: ${rc}")
endif()
execute_process(COMMAND "${DEMO}" "${WORK}/images" RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ridgel-demo: ${rc}\n${out}")
endif()
string(REGEX MATCHALL "quality [0-9]+," scores "${out}")
list(REMOVE_DUPLICATES scores)
list(LENGTH scores distinct)
if(distinct LESS 2)
  message(FATAL_ERROR "ridgel-demo: the same quality for every print (${scores})\n${out}")
endif()
foreach(step "extract;${WORK}/images;${WORK}/templates;--threads;2;--quality-score;always"
             "match;${WORK}/templates;--protocol;all;--scores;${WORK}/scores.csv"
             "identify;${WORK}/templates")
  execute_process(COMMAND "${EVAL}" ${step} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT (rc EQUAL 0 OR rc EQUAL 1))
    message(FATAL_ERROR "ridgel-eval ${step}: ${rc}\n${out}${err}")
  endif()
  # The quality column is the extractor's score (asked for in the default
  # format), so it agrees with the quality class (below 20: 0, below 60: 1,
  # else 2) on every extracted image.
  string(REGEX MATCHALL "[0-9]+_[0-9]+ +[0-9]+x[0-9]+ +[0-2] +[0-9]+" rows "${out}")
  if(step MATCHES "^extract" AND NOT rows)
    message(FATAL_ERROR "ridgel-eval extract: no row with a quality score\n${out}")
  endif()
  foreach(row IN LISTS rows)
    string(REGEX REPLACE ".* ([0-2]) +([0-9]+)$" "\\1;\\2" fields "${row}")
    list(GET fields 0 class)
    list(GET fields 1 quality)
    if(quality LESS 20)
      set(expected 0)
    elseif(quality LESS 60)
      set(expected 1)
    else()
      set(expected 2)
    endif()
    if(NOT class EQUAL expected OR quality GREATER 100)
      message(FATAL_ERROR "ridgel-eval extract: quality ${quality} with class ${class}: ${row}")
    endif()
  endforeach()
endforeach()
# The drawing of a verified pair is written as a BMP file.
file(GLOB prints "${WORK}/images/*.pgm")
list(GET prints 0 first)
list(GET prints 1 second)
execute_process(COMMAND "${EVAL}" display "${first}" "${WORK}/pair.bmp" --against "${second}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK}/pair.bmp")
  message(FATAL_ERROR "ridgel-eval display: ${rc}\n${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK}")

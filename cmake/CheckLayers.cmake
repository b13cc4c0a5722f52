# The layer check. What each folder of src/ may include follows from the folder alone:
#   core/              core/ and the system's headers (plus nlohmann's JSON, the Json value type)
#   platform/          core/, platform/ and the system's headers
#   drivers/NAME/      core/, platform/, its own folder, and any library header
#   bot/               core/, platform/, the game's folders and the system's headers
#   app/               anything: it composes the program and names the drivers
#   any other folder   a game subsystem: core/, platform/, the game's folders, system headers
# "The system's headers" are the C and C++ standard libraries and POSIX; anything else in
# angle brackets is a library's, and libraries belong to the drivers. The folders are read from
# the tree, so a new driver or game folder is checked without editing this file.
#
#   cmake -DSRC=<the src folder> -DSTAMP=<file touched on success> -P CheckLayers.cmake
set(std_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype deque exception execution filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
  memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
  stop_token streambuf string string_view syncstream system_error thread tuple type_traits
  typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
  assert.h ctype.h errno.h float.h inttypes.h limits.h math.h signal.h stddef.h stdint.h
  stdio.h stdlib.h string.h time.h
  dirent.h fcntl.h poll.h pthread.h unistd.h)
set(posix_dirs "^sys/")

file(GLOB top LIST_DIRECTORIES true RELATIVE "${SRC}" "${SRC}/*")
set(game_folders)
foreach(folder IN LISTS top)
  if(IS_DIRECTORY "${SRC}/${folder}" AND NOT folder MATCHES "^(core|platform|drivers|bot|app)$")
    list(APPEND game_folders "${folder}")
  endif()
endforeach()
list(JOIN game_folders "|" game_alt)
if(game_alt STREQUAL "")
  set(game_alt "-none-")
endif()

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
set(problems "")
foreach(f IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${f}")
  if(folder STREQUAL "app")
    continue()
  endif()
  set(allow_library OFF)
  if(folder STREQUAL "core")
    set(layer "core")
    set(allowed "^core/")
  elseif(folder STREQUAL "platform")
    set(layer "platform")
    set(allowed "^(core|platform)/")
  elseif(folder STREQUAL "drivers")
    string(REGEX MATCH "^drivers/[^/]+" own "${f}")
    set(layer "the ${own} driver")
    set(allowed "^(core/|platform/|${own}/)")
    set(allow_library ON)
  elseif(folder STREQUAL "bot")
    set(layer "the bot")
    set(allowed "^(core|platform|bot|${game_alt})/")
  else()
    set(layer "game code (${folder})")
    set(allowed "^(core|platform|${game_alt})/")
  endif()

  file(STRINGS "${SRC}/${f}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(inc "${CMAKE_MATCH_1}")
      # A name without a folder is a file beside this one, or else a library's.
      get_filename_component(dir "${SRC}/${f}" DIRECTORY)
      if(NOT inc MATCHES "/" AND NOT EXISTS "${dir}/${inc}")
        if(NOT allow_library)
          string(APPEND problems "  ${f}: includes \"${inc}\", a library header (libraries belong to the drivers)\n")
        endif()
      elseif(inc MATCHES "/" AND NOT inc MATCHES "${allowed}")
        if(inc MATCHES "^drivers/")
          string(APPEND problems "  ${f}: includes \"${inc}\", a driver's header (${layer} may not; only src/app names drivers)\n")
        else()
          string(APPEND problems "  ${f}: includes \"${inc}\", which ${layer} may not see\n")
        endif()
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(inc "${CMAKE_MATCH_1}")
      list(FIND std_headers "${inc}" known)
      if(known EQUAL -1 AND NOT inc MATCHES "${posix_dirs}" AND NOT allow_library
         AND NOT (layer STREQUAL "core" AND inc STREQUAL "nlohmann/json.hpp"))
        string(APPEND problems "  ${f}: includes <${inc}>, a library header (libraries belong to the drivers)\n")
      endif()
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "layer check failed:\n${problems}")
endif()
file(TOUCH "${STAMP}")

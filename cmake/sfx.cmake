# The sound effects are synthesised at build time by tools/sfx into the build tree; the
# content loader finds an AudioClip's "file" there when the content folder has none.
set(RINGFALL_GENERATED_DIR ${CMAKE_BINARY_DIR}/content)
set(RINGFALL_SOUND_NAMES brick ball_brick jump fire_start fire_loop game_over game_compl)
set(RINGFALL_SOUND_FILES)
foreach(s ${RINGFALL_SOUND_NAMES})
  list(APPEND RINGFALL_SOUND_FILES ${RINGFALL_GENERATED_DIR}/sounds/${s}.wav)
endforeach()
add_custom_command(
  OUTPUT ${RINGFALL_SOUND_FILES}
  COMMAND ringfall_sfx ${RINGFALL_GENERATED_DIR}/sounds
  DEPENDS ringfall_sfx
  COMMENT "Synthesising sound effects"
  VERBATIM)
add_custom_target(ringfall_sounds DEPENDS ${RINGFALL_SOUND_FILES})
add_dependencies(ringfall_lib ringfall_sounds)
target_compile_definitions(ringfall_lib PUBLIC RINGFALL_GENERATED_DIR="${RINGFALL_GENERATED_DIR}")

# Writes the movies placed on each of the 100 cells of the board at start-up:
#
#   Scram<c><r>  the scrambler's wave over cell (c, r): a swirl that reports
#                scrambler-flip-<c><r> while it hides the block
#   %IB<c><r>    a flash over cell (c, r)
#
# Each stands at its cell's centre (75 + 39c, 123 + 39r), where the game also
# puts it. Run as: cmake -DOUT=FILE -P board-cells.cmake
if(NOT OUT)
  message(FATAL_ERROR "board-cells.cmake: set OUT to the movie file to write")
endif()

set(text "/*\n * Written at build time by data/gen/board-cells.cmake; edit that instead.\n *\n")
string(APPEND text " * Scram<c><r>: the scrambler's wave over cell (c, r), reporting\n")
string(APPEND text " * scrambler-flip-<c><r>. %IB<c><r>: a flash over cell (c, r).\n */\n")
foreach(c RANGE 9)
  foreach(r RANGE 9)
    math(EXPR x "75 + 39 * ${c}")
    math(EXPR y "123 + 39 * ${r}")
    # The wave starts at the top left cell: that one carries the sound.
    set(sound "")
    if(c EQUAL 0 AND r EQUAL 0)
      set(sound "    $Scram-Sound\n")
    endif()
    string(APPEND text "\n/** The scrambler's wave over cell (${c}, ${r}). */\n")
    string(APPEND text "sequence Scram${c}${r} {\n    -pos (${x}, ${y})\n${sound}")
    string(APPEND text "    $Scram-Swirl-In\n    report { -cmd scrambler-flip-${c}${r} }\n    $Scram-Swirl-Out\n}\n")
    string(APPEND text "\n/** A flash over cell (${c}, ${r}). */\n")
    string(APPEND text "box %IB${c}${r} { -pos (${x}, ${y}) $Inline-Bonus-Flash }\n")
  endforeach()
endforeach()
file(WRITE "${OUT}.tmp" "${text}")
file(RENAME "${OUT}.tmp" "${OUT}")

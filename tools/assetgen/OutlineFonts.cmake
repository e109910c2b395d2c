# The outline fonts the labels use, cut at build time to the characters the game can draw:
# every string table's texts, printable ASCII (what the game builds itself) and the characters
# in the game's string literals. The tables are dependencies, so a character added to one is in
# the next build's fonts. Included from tools/assetgen/CMakeLists.txt; sets NUMBREL_FONTS_STAMP.

# The Python that has fontTools (a python3 earlier on PATH, such as a version manager's, may not).
if(NOT NUMBREL_FONT_PYTHON)
  find_program(_numbrel_path_python python3)
  foreach(candidate ${_numbrel_path_python} /usr/bin/python3)
    if(candidate AND EXISTS ${candidate})
      execute_process(COMMAND ${candidate} -c "import fontTools.subset"
                      RESULT_VARIABLE _numbrel_no_fonttools OUTPUT_QUIET ERROR_QUIET)
      if(_numbrel_no_fonttools EQUAL 0)
        set(NUMBREL_FONT_PYTHON ${candidate} CACHE FILEPATH "The Python that cuts the outline fonts (has fontTools)")
        break()
      endif()
    endif()
  endforeach()
endif()
if(NOT NUMBREL_FONT_PYTHON)
  message(FATAL_ERROR "The outline fonts are cut with Python's fontTools, which is missing: "
                      "install Debian's python3-fonttools (scripts/setup does).")
endif()

set(_numbrel_fonts_script ${CMAKE_CURRENT_SOURCE_DIR}/fontsubset.py)
set(NUMBREL_FONT_GLYPHS ${CMAKE_BINARY_DIR}/fonts/glyphs.txt)
set(NUMBREL_FONTS_STAMP ${CMAKE_BINARY_DIR}/fonts/.stamp)
set(NUMBREL_FONTS_MANIFEST ${CMAKE_BINARY_DIR}/fonts/sources.txt) # which system file each came from
file(GLOB _numbrel_string_tables CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/hosts/desktop/strings/*.txt)
file(GLOB_RECURSE _numbrel_text_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
     ${PROJECT_SOURCE_DIR}/hosts/desktop/*.cpp ${PROJECT_SOURCE_DIR}/hosts/desktop/*.h
     ${PROJECT_SOURCE_DIR}/apps/desktop/*.cpp ${PROJECT_SOURCE_DIR}/apps/lib/*.cpp)
# Rewritten only when the set changes, so an edit that adds no character cuts nothing again.
add_custom_command(
  OUTPUT ${NUMBREL_FONT_GLYPHS}
  COMMAND ${NUMBREL_FONT_PYTHON} ${_numbrel_fonts_script} glyphs --out ${NUMBREL_FONT_GLYPHS}
          --tables ${PROJECT_SOURCE_DIR}/hosts/desktop/strings --sources ${_numbrel_text_sources}
  DEPENDS ${_numbrel_fonts_script} ${_numbrel_string_tables} ${_numbrel_text_sources}
  COMMENT "Listing the characters the game draws"
  VERBATIM)

# NAME=candidate:candidate...; "!" marks the one the build cannot do without; "FILE#N" is face N
# of a collection, "FILE@A,D" a line of A ems above the baseline and D below. The language fonts
# are the bold faces of Noto Sans CJK, each language's own (its regional glyph forms), under the
# names the game asks for, so they sit beside the bold digits and Latin; traditional Chinese has
# its own "DroidSansFallback.zh-Hant.ttf", which the engine picks for that language. The game
# sizes a label by its line, so each keeps the line of the face that name stood for before
# (Motoya L Maru 0.88/0.12, UnDotum Bold 0.963/0.25, Droid Sans Fallback 1.043/0.266 em): the
# texts stay their size and only get bolder. They are wanted but not vital: without the
# collection the older thin faces are cut, and without those, the labels fall back to DejaVu.
set(_numbrel_cjk_bold /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc)
set(_numbrel_droid
    /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf:/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf)
set(_numbrel_outline_fonts
    "DejaVuSans-Bold.ttf!=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
    "DroidSansFallback.ttf=${_numbrel_cjk_bold}#2@1.043,0.266:${_numbrel_droid}"
    "DroidSansFallback.zh-Hant.ttf=${_numbrel_cjk_bold}#3@1.043,0.266:${_numbrel_droid}"
    "MTLmr3m.ttf=${_numbrel_cjk_bold}#0@0.88,0.12:/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf"
    "UnDotumBold.ttf=${_numbrel_cjk_bold}#1@0.963,0.25:/usr/share/fonts/truetype/unfonts-core/UnDotumBold.ttf")
set(_numbrel_font_args)
foreach(font ${_numbrel_outline_fonts})
  list(APPEND _numbrel_font_args --font ${font})
endforeach()
add_custom_command(
  OUTPUT ${NUMBREL_FONTS_STAMP}
  BYPRODUCTS ${NUMBREL_FONTS_MANIFEST} ${NUMBREL_ASSET_DIR}/fonts/DejaVuSans-Bold.ttf ${NUMBREL_ASSET_DIR}/fonts/DroidSansFallback.ttf
             ${NUMBREL_ASSET_DIR}/fonts/DroidSansFallback.zh-Hant.ttf ${NUMBREL_ASSET_DIR}/fonts/MTLmr3m.ttf
             ${NUMBREL_ASSET_DIR}/fonts/UnDotumBold.ttf
  COMMAND ${NUMBREL_FONT_PYTHON} ${_numbrel_fonts_script} subset --glyphs ${NUMBREL_FONT_GLYPHS}
          --out-dir ${NUMBREL_ASSET_DIR}/fonts --stamp ${NUMBREL_FONTS_STAMP}
          --manifest ${NUMBREL_FONTS_MANIFEST} ${_numbrel_font_args}
  DEPENDS ${_numbrel_fonts_script} ${NUMBREL_FONT_GLYPHS}
  COMMENT "Cutting the outline fonts to the characters the game draws"
  VERBATIM)

# The raster font tables are generated from their picture sources.
set(RASTER_FONT_DIR ${CMAKE_CURRENT_SOURCE_DIR}/raster)

# raster_font(<source name> <table name>): one generated table source.
function(raster_font source table)
  set(picture ${RASTER_FONT_DIR}/${source}.txt)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${source}_table.cpp)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND rastergen ${picture} ${generated} ${table}
    DEPENDS rastergen ${picture}
    COMMENT "Generating the raster font ${table}"
    VERBATIM)
  target_sources(rasterfonts PRIVATE ${generated})
endfunction()

raster_font(font8x8 Font8x8)
raster_font(font8x12 Font8x12)
raster_font(font8x16 font2)

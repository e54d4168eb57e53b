# Renders every skin image from its SVG source in the six display-scale variants:
# name.png (100 %), name@80.png, name@125.png, name@150.png, name@200.png, name@300.png.
# Included by skin/CMakeLists.txt. Defines the target kx_skin_images and sets
# KX_SKIN_IMAGE_FILES to the absolute paths of the PNGs (under skin_stage/images/),
# which the packer stores as "images/<file name>".

find_program(KX_RSVG_CONVERT rsvg-convert)
if(NOT KX_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: install librsvg2-bin (./build.sh installs it) to render the skin images")
endif()

set(_kx_img_src ${CMAKE_CURRENT_LIST_DIR}/images)
set(_kx_img_out ${CMAKE_BINARY_DIR}/skin_stage/images)
file(MAKE_DIRECTORY ${_kx_img_out})

file(GLOB _kx_svgs CONFIGURE_DEPENDS ${_kx_img_src}/*.svg)
# scale percentage -> zoom factor; 100 is the plain name.
set(_kx_scales 100 80 125 150 200 300)

set(KX_SKIN_IMAGE_FILES "")
foreach(svg IN LISTS _kx_svgs)
  get_filename_component(base ${svg} NAME_WE)
  foreach(pct IN LISTS _kx_scales)
    if(pct EQUAL 100)
      set(png ${_kx_img_out}/${base}.png)
    else()
      set(png ${_kx_img_out}/${base}@${pct}.png)
    endif()
    math(EXPR whole "${pct} / 100")
    math(EXPR frac "${pct} % 100")
    if(frac LESS 10)
      set(frac "0${frac}")
    endif()
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${KX_RSVG_CONVERT} --zoom=${whole}.${frac} --format=png --output=${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Rendering skin image ${base} at ${pct} %"
      VERBATIM)
    list(APPEND KX_SKIN_IMAGE_FILES ${png})
  endforeach()
endforeach()

add_custom_target(kx_skin_images ALL DEPENDS ${KX_SKIN_IMAGE_FILES})

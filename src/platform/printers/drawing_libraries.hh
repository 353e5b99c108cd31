// The cairo and freetype functions that draw the printed pages, looked up in
// the libraries when the first page is to be drawn (load_drawing_libraries)
// instead of linked in: a run that prints no page to PDF or PNG never loads
// cairo and the libraries behind it.
//
// Inside namespace vellux::platform each name of the lists is a pointer of
// the type the library's header gives the function; it hides that
// declaration, so the calls read as the library's own. A call of a function
// missing from the lists fails to link (the program links neither library).
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#define VELLUX_CAIRO_FUNCTIONS(X)                                                                 \
  X(cairo_arc) X(cairo_create) X(cairo_destroy) X(cairo_fill) X(cairo_font_options_create)        \
  X(cairo_font_options_destroy) X(cairo_font_options_set_hint_metrics)                            \
  X(cairo_font_options_set_hint_style) X(cairo_ft_font_face_create_for_ft_face) X(cairo_get_source) \
  X(cairo_glyph_free) X(cairo_glyph_path) X(cairo_image_surface_create)                           \
  X(cairo_image_surface_get_data) X(cairo_image_surface_get_stride) X(cairo_line_to)              \
  X(cairo_matrix_init) X(cairo_matrix_init_identity) X(cairo_matrix_init_scale)                   \
  X(cairo_matrix_init_translate) X(cairo_move_to) X(cairo_new_sub_path) X(cairo_paint)            \
  X(cairo_pattern_create_for_surface) X(cairo_pattern_create_rgb) X(cairo_pattern_set_extend)     \
  X(cairo_pattern_set_filter) X(cairo_pattern_set_matrix) X(cairo_pdf_surface_create_for_stream)  \
  X(cairo_pdf_surface_set_metadata) X(cairo_pdf_surface_set_size) X(cairo_recording_surface_create) \
  X(cairo_rectangle) X(cairo_restore) X(cairo_save) X(cairo_scale) X(cairo_scaled_font_create)    \
  X(cairo_scaled_font_destroy) X(cairo_scaled_font_glyph_extents)                                 \
  X(cairo_scaled_font_text_to_glyphs) X(cairo_set_line_width) X(cairo_set_scaled_font)            \
  X(cairo_set_source) X(cairo_set_source_rgb) X(cairo_set_source_surface) X(cairo_show_page)      \
  X(cairo_show_text_glyphs) X(cairo_status) X(cairo_status_to_string) X(cairo_stroke)             \
  X(cairo_surface_destroy) X(cairo_surface_finish) X(cairo_surface_flush)                         \
  X(cairo_surface_mark_dirty) X(cairo_surface_status) X(cairo_surface_write_to_png)               \
  X(cairo_toy_font_face_create) X(cairo_translate)

#define VELLUX_FREETYPE_FUNCTIONS(X) X(FT_Init_FreeType) X(FT_New_Face)

namespace vellux::platform {

#define VELLUX_DRAWING_POINTER(name) inline decltype(&::name) name = nullptr;
VELLUX_CAIRO_FUNCTIONS(VELLUX_DRAWING_POINTER)
VELLUX_FREETYPE_FUNCTIONS(VELLUX_DRAWING_POINTER)
#undef VELLUX_DRAWING_POINTER

// Loads libcairo.so.2 and libfreetype.so.6 and finds every function of the
// lists (the first call; later ones answer at once); false with a message
// naming the library or the function that is missing.
bool load_drawing_libraries(std::string& error);

}  // namespace vellux::platform

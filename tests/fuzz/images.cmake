mvl_fuzz(gfx_image_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/GfxImageFuzz.cpp DEPS platform_gfx datagen)
mvl_fuzz(renderer_image_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/RendererImageFuzz.cpp DEPS renderer datagen)

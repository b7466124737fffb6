# The plain-OpenGL yardstick lives under platform/ (only the platform layer may use OpenGL directly).
mvl_bench(gfx_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/GfxBench.cpp ${CMAKE_SOURCE_DIR}/platform/gfx/bench/PlainGlDraws.cpp
  DEPS platform_gfx)

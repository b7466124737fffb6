# The plain-OpenGL yardstick lives under platform/ (only the platform layer may use OpenGL directly).
# gfx_stub_bench is the same program with every OpenGL entry point doing nothing: the layer's own cost.
foreach(variant gfx_bench gfx_stub_bench)
  mvl_bench(${variant} SOURCES ${CMAKE_CURRENT_LIST_DIR}/GfxBench.cpp ${CMAKE_SOURCE_DIR}/platform/gfx/bench/PlainGlDraws.cpp
    ${CMAKE_SOURCE_DIR}/platform/gfx/bench/NoOpGl.cpp DEPS platform_gfx)
endforeach()
target_compile_definitions(gfx_stub_bench PRIVATE MVL_GL_STUB)

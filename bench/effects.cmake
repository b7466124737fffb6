mvl_bench(effects_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EffectsBench.cpp DEPS renderer)
mvl_bench(tangent_space_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TangentSpaceBench.cpp DEPS renderer)

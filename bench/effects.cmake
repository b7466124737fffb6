mvl_bench(effects_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/EffectsBench.cpp DEPS renderer)

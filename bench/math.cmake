mvl_bench(math_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/MathBench.cpp DEPS Engine_core)

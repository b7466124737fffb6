mvl_bench(webpanel_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/WebPanelBench.cpp DEPS gui platform_gfx)

mvl_bench(portal_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PortalBench.cpp DEPS Engine_scene datagen)

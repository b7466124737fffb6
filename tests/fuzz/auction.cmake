mvl_fuzz(auction_price_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/AuctionPriceFuzz.cpp DEPS client_app)
